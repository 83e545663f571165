#include "tool_param.h"

#include <cstring>

#include "compaction.h"
#include "nc_scanner.h"

namespace zarvel {

// The lifts are marked already, if at all: the run is sought in the data as
// it stands, where no marked lift can match.
bool MarkToolParam(CMappedFile& file, bool* misplaced) {
  if (misplaced) *misplaced = false;
  if (!file.IsOpen()) return false;
  ScanOptions options;
  options.findLifts = false;
  options.findToolRun = true;
  options.captureTexts = false;
  ToolRunCatcher catcher;
  NcScanner scanner(options, &catcher);
  scanner.Feed(file.Data(), file.Length());
  scanner.Finish();
  if (misplaced) *misplaced = scanner.FoundMisplacedToolRun();
  const ToolRun& run = catcher.Run();
  if (run.begin == kNoPos) return false;
  std::memset(file.MutableData() + run.begin, kMarkByte,
              static_cast<std::size_t>(run.end - run.begin));
  return true;
}

}  // namespace zarvel
