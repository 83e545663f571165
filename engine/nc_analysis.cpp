/*
 * Builds the search pattern NcScanner uses for lifts.
 */
#include "nc_analysis.h"

namespace zarvel {

std::string BuildLiftPattern(std::string_view safeHeight) {
  std::string pattern = "G00Z";
  pattern += safeHeight;
  // The fixed bytes total 7, which kMaxSafeHeight subtracts.
  pattern += "\r\nZ";
  return pattern;
}

}  // namespace zarvel
