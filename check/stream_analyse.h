#pragma once

// The analysis of an NC program read once, a block at a time, as a browse
// analyses it, with the line and the check of each lift on request.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lift_check.h"
#include "nc_analysis.h"
#include "stream_convert.h"
#include "stream_io.h"

namespace zarvel {

struct StreamAnalyseOptions {
  bool wantLiftLines = false;  // the 1-based line (lines counted by LF) of each lift
  bool wantChecks = false;     // what removing each lift leaves (LiftChecker)
  // Whether the tool-parameter run stands where a conversion leaves it out
  // (NcAnalysis::hasToolRun, toolRunMisplaced).
  bool findToolRun = false;
  std::size_t blockSize = kStreamBlock;
  AxisMotion zMotion = MachineProfile().Z();  // the Z axis the checks' savings are for
};

struct StreamAnalysis {
  NcAnalysis analysis;
  std::vector<std::uint32_t> liftLines;  // filled on request only
  LiftChecks checks;                     // filled on request only, in lift order
  std::uint64_t bytesRead = 0;
  StreamFailure failure = StreamFailure::kNone;
};

// Reads the program through `read` to its end and analyses it, as a browse
// does, with the lines and the checks of the lifts on request. False, with
// result->failure set, when a read failed.
bool StreamAnalyse(const ReadFn& read, const StreamAnalyseOptions& options, StreamAnalysis* result);
// The same over the bytes [data, data + size) in memory (a mapped working
// copy), read where they are; options.blockSize is not used.
void AnalyseInPlace(const unsigned char* data, std::size_t size,
                    const StreamAnalyseOptions& options, StreamAnalysis* result);

}  // namespace zarvel
