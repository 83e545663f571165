#include "mapped_analysis.h"

#include <algorithm>

#include "nc_scanner.h"

namespace zarvel {

NcAnalysis AnalyseNcProgram(CMappedFile& file) {
  ScanOptions options;
  options.findToolRun = true;
  NcScanner scanner(options, nullptr);
  if (file.IsOpen()) scanner.Feed(file.Data(), file.Length());
  scanner.Finish();
  NcAnalysis result = scanner.Analysis();
  result.hasToolRun = scanner.FoundToolRun();
  result.toolRunMisplaced = scanner.FoundMisplacedToolRun();
  file.SetPattern(BuildLiftPattern(result.safeHeight));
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
