/*
 * Searches a mapped NC program for its tool text, its safe height and its lifts, and turns match
 * positions into line numbers. The searches share the one pattern held by the CMappedFile, so each
 * SetPattern decides what later Find calls look for. AnalyseNcProgram leaves the lift pattern set,
 * and a FindAll straight after it returns the lifts.
 */
#include "nc_analysis.h"

#include <algorithm>

namespace zarvel {
namespace {

std::string BytesBetween(const CMappedFile& file, BytePos from, BytePos to) {
  const char* data = reinterpret_cast<const char*>(file.Data());
  return std::string(data + from, data + to);
}

// Takes the text from the first "T0 (" through the next ")", both included; empty when either is
// not found.
std::string FindToolParam(CMappedFile& file) {
  file.SetPattern("T0 (");
  const BytePos s = file.Find(0);
  file.SetPattern(")");
  const BytePos e = file.Find(s + 1);
  if (s == kNotFound || e == kNotFound) return {};
  return BytesBetween(file, s, e + 1);
}

// The safe height ends at the next CR LF; without one it is empty.
std::string FindSafeHeight(CMappedFile& file) {
  file.SetPattern("G00Z");
  const BytePos g = file.Find(0);
  // For "G00Z50." followed by CR LF the result is "50.", as g + 4 skips the four bytes of the
  // pattern.
  if (g == kNotFound) return {};
  file.SetPattern("\r\n");
  const BytePos t = file.Find(g + 4);
  if (t == kNotFound) return {};
  return BytesBetween(file, g + 4, t);
}

}  // namespace

std::string BuildLiftPattern(std::string_view safeHeight) {
  std::string pattern = "G00Z";
  pattern += safeHeight;
  pattern += "\r\nZ";
  return pattern;
}

NcAnalysis AnalyseNcProgram(CMappedFile& file) {
  NcAnalysis result;
  result.toolParam = FindToolParam(file);
  result.safeHeight = FindSafeHeight(file);
  // The safe height has to be known first, as it is part of this pattern; an empty one still gives
  // a valid pattern, "G00Z", CR LF, "Z".
  file.SetPattern(BuildLiftPattern(result.safeHeight));
  for (BytePos p = file.Find(0); p != kNotFound; p = file.Find(p + 1)) ++result.liftCount;
  return result;
}

std::vector<BytePos> FindAll(const CMappedFile& file) {
  std::vector<BytePos> positions;
  for (BytePos p = file.Find(0); p != kNotFound; p = file.Find(p + 1)) positions.push_back(p);
  return positions;
}

std::vector<std::uint32_t> LineNumbersOf(const CMappedFile& file,
                                         const std::vector<BytePos>& positions) {
  std::vector<std::uint32_t> lines;
  lines.reserve(positions.size());
  const unsigned char* data = file.Data();
  std::uint32_t line = 1;
  BytePos counted = 0;
  for (BytePos p : positions) {
    line += static_cast<std::uint32_t>(std::count(data + counted, data + p, '\n'));
    counted = p;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zarvel
