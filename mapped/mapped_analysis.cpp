/*
 * Scans the whole mapped view in one feed and sets the file's lift pattern from the safe height
 * found, ready for marking.
 */
#include "mapped_analysis.h"

#include "nc_scanner.h"

namespace zarvel {

NcAnalysis AnalyseNcProgram(CMappedFile& file) {
  ScanOptions options;
  options.findToolRun = true;
  NcScanner scanner(options, nullptr);
  // A closed file feeds nothing, yet still gets a pattern.
  if (file.IsOpen()) scanner.Feed(file.Data(), file.Length());
  scanner.Finish();
  NcAnalysis result = scanner.Analysis();
  result.hasToolRun = scanner.FoundToolRun();
  result.toolRunMisplaced = scanner.FoundMisplacedToolRun();
  file.SetPattern(BuildLiftPattern(result.safeHeight));
  return result;
}

}  // namespace zarvel
