#pragma once

// How a job ended: browse, convert, the single pass and the diff say it in
// these words alone; each front end words them (FailureText).

namespace zarvel {

enum class JobStatus {
  kAnalysed,          // read and analysed: a browse's working copy made, a dry run or a check done
  kConverted,         // the program was rewritten
  kNothingToConvert,  // no lift to remove and no tool-parameter run: nothing written
  kDiffed,            // the diff of the conversion was written; the program is untouched
  kRefused,           // risky lifts refused (RiskyLifts::kRefuse): nothing written
  kSizeUnreadable,    // the program's size could not be read (missing, a folder)
  kSizeRefused,       // empty, or not below the size gate
  kOpenFailed,        // the working copy a browse made could not be mapped
  kNoWorkingCopy,     // the working copy a convert needs is missing, held or cannot be mapped
  kChanged,           // the program or the working copy changed while it was read or replaced
  kFailed,            // a file could not be read, copied, written or replaced: see the error
};

}  // namespace zarvel
