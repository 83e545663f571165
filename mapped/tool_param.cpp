#include "tool_param.h"

#include <cstring>

#include "compaction.h"
#include "nc_scanner.h"

namespace zarvel {
namespace {

class RunRecorder final : public ScanSink {
 public:
  void OnLift(StreamPos) override {}
  void OnToolRun(StreamPos begin, StreamPos end) override {
    m_begin = begin;
    m_end = end;
  }
  StreamPos m_begin = kNoPos;
  StreamPos m_end = kNoPos;
};

}  // namespace

// The lifts are marked already, if at all: the run is sought in the data as
// it stands, where no marked lift can match.
bool MarkToolParam(CMappedFile& file, bool* misplaced) {
  if (misplaced) *misplaced = false;
  if (!file.IsOpen()) return false;
  ScanOptions options;
  options.findLifts = false;
  options.findToolRun = true;
  options.captureTexts = false;
  RunRecorder run;
  NcScanner scanner(options, &run);
  scanner.Feed(file.Data(), file.Length());
  scanner.Finish();
  if (misplaced) *misplaced = scanner.FoundMisplacedToolRun();
  if (run.m_begin == kNoPos) return false;
  std::memset(file.MutableData() + run.m_begin, kMarkByte,
              static_cast<std::size_t>(run.m_end - run.m_begin));
  return true;
}

}  // namespace zarvel
