#include "tool_param.h"

#include <algorithm>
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
  const unsigned char* data = file.Data();
  file.NoteRunMarked(
      static_cast<BytePos>(run.begin), static_cast<BytePos>(run.end),
      static_cast<std::uint32_t>(std::count(data + run.begin, data + run.end, '\n')));
  std::memset(file.MutableData() + run.begin, kMarkByte,
              static_cast<std::size_t>(run.end - run.begin));
  return true;
}

}  // namespace zarvel
