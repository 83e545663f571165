#pragma once

// What a conversion would change, as a unified diff (`diff -u`, which
// `patch` applies), written in memory that does not grow with the program.
// Why it reads the program five times: docs/architecture.md.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nc_analysis.h"
#include "stream_convert.h"
#include "stream_io.h"

namespace zarvel {

struct DiffOptions {
  bool removeToolParam = true;            // as StreamConvertOptions::removeToolParam
  std::vector<std::uint32_t> keptLifts;   // as StreamConvertOptions::keptLifts
  LiftForm form = LiftForm::kApostrophe;  // as StreamConvertOptions::form
  std::size_t blockSize = kStreamBlock;   // of each reading
  std::string oldLabel;                   // after "--- ": the name, a tab, the time
  std::string newLabel;                   // after "+++ "
};

// Opens the program again from its start; an empty ReadFn when it cannot.
using OpenProgramFn = std::function<ReadFn()>;

struct ProgramDiff {
  NcAnalysis analysis;
  bool toolParamRemoved = false;
  bool toolParamMisplaced = false;  // as StreamConversion::toolParamMisplaced
  std::uint32_t liftsKept = 0;      // as StreamConversion::liftsKept
  std::uint64_t bytesRead = 0;      // by the first reading, which reads it whole
  // kRead: a reading could not be opened or failed, or two readings of the
  // program did not agree.
  StreamFailure failure = StreamFailure::kNone;

  // As StreamConversion::Changed: when not, no diff is written at all.
  bool Changed() const { return analysis.liftCount != liftsKept || toolParamRemoved; }
};

// Writes through `write` the diff that turns the program into what
// StreamConvert makes of it with the same options: nothing when the
// conversion would not change it. Every reading comes from `open`. False,
// with result->failure set, when a reading or a write failed.
bool StreamDiff(const OpenProgramFn& open, const WriteFn& write, const DiffOptions& options,
                ProgramDiff* result);

}  // namespace zarvel
