#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // Whether the program has such a run, but not on a line of its own: a
  // conversion leaves it as it is.
  bool toolRunMisplaced = false;
  // Whether a line of the program begins with an apostrophe, as a lift
  // removed in the apostrophe form leaves it: the program looks converted
  // already. The other forms leave nothing a program of its own would not
  // hold, and are not recognised.
  bool looksConverted = false;
};

// "G00Z", the safe height, CR LF and "Z": the bytes of one lift.
std::string BuildLiftPattern(std::string_view safeHeight);

}  // namespace zarvel
