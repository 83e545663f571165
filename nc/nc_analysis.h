#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_position.h"
#include "mapped_file.h"

namespace zarvel {

// What the analysis of an NC program finds. The texts are the program's own
// bytes, unchanged.
struct NcAnalysis {
  std::string toolParam;
  std::string safeHeight;
  std::uint32_t liftCount = 0;
  // Whether the program has the tool-parameter run that a conversion
  // removes (the analysis's tool text aside, which a lift may overlap).
  bool hasToolRun = false;
};

// "G00Z", the safe height, CR LF and "Z": the bytes of one lift.
std::string BuildLiftPattern(std::string_view safeHeight);

// Analyses an opened working copy; returns with the lift pattern set.
NcAnalysis AnalyseNcProgram(CMappedFile& file);

// The position of every occurrence of the current pattern, front to back,
// each search resuming one byte after the last match.
std::vector<BytePos> FindAll(const CMappedFile& file);

// The 1-based line number of each position (lines counted by LF); the
// positions must be ascending.
std::vector<std::uint32_t> LineNumbersOf(const CMappedFile& file,
                                         const std::vector<BytePos>& positions);

}  // namespace zarvel
