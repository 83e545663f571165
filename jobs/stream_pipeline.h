#pragma once

// zarvel-cli's way through a program: read once, a block at a time, and
// the compacted program written beside it as it is read, then put in its
// place with every check of the mapped pipeline. No working copy, memory
// that does not grow with the program, and the same bytes as a browse and
// a convert give.

#include <cstdint>
#include <string>
#include <vector>

#include "file_system.h"
#include "job_notes.h"
#include "lift_check.h"
#include "nc_analysis.h"
#include "stream_io.h"

namespace zarvel {

struct StreamRequest {
  std::string path;
  // The working copy's name of the dialog and --keep-temp: what their killed
  // runs left beside it is removed too.
  std::string tempPath;
  bool removeToolParam = true;
  bool dryRun = false;   // read and analyse only; write nothing at all
  bool sizeGate = true;  // refuse what the dialog refuses: 0 or kSizeGate bytes and more
  bool wantLiftLines = false;
  // Keeps the original as FILE+suffix (numbered when taken); empty: not kept.
  std::string backupSuffix;
  bool wantChecks = false;  // classify the lifts (LiftChecker)
  // Check the lifts first, and convert only when every one is plain.
  bool refuseRisky = false;
};

enum class StreamStatus {
  kConverted,         // the program was rewritten
  kNothingToConvert,  // no lifts and no tool-parameter run: nothing written
  kAnalysed,          // a dry run read and analysed it
  kDiffed,            // the diff of the conversion was written; the program is untouched
  kSizeUnreadable,    // not a regular file that can be looked at (missing, a folder)
  kSizeRefused,       // empty, or not below the size gate
  kFailed,            // a file could not be read, written or replaced: see the error
  kChanged,           // the program changed while it was read or before it was replaced
  kRefused,           // refuseRisky, and a lift is not plain: nothing written
};

struct StreamOutcome {
  StreamStatus status = StreamStatus::kFailed;
  std::vector<Note> notes;  // kNoLifts, kNoToolParam, in the order a convert gives them
  NcAnalysis analysis;
  std::vector<std::uint32_t> liftLines;  // filled on request only
  std::string backup;                    // where the original was kept, when it was
  std::vector<LiftCheck> checks;         // filled with wantChecks or refuseRisky
  FileError error;
  std::vector<Recovery> recoveries;  // what this run put right after a stopped one
};

StreamOutcome StreamNcProgram(FileSystem& fs, const StreamRequest& request);

// The size gate of both: kAnalysed when the program may be read.
StreamStatus CheckStreamSize(FileSystem& fs, const StreamRequest& request, FileError* error);
// kChanged for a program another one changed, else kFailed.
StreamStatus StreamFailureStatus(const FileError& error);
// Opens the program and takes the version it is read as.
std::unique_ptr<InputFile> OpenVersion(FileSystem& fs, const std::string& path,
                                       FileIdentity* version, FileError* error);
// The notes a conversion gives, once the whole program was read.
std::vector<Note> ConversionNotes(const StreamRequest& request, bool liftsFound,
                                  bool toolParamRemoved);

}  // namespace zarvel
