#include "conversion_marking.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "compaction.h"
#include "nc_scanner.h"

namespace zarvel {
namespace {

// Collects what the scanner finds; the marks are made behind the scanner, so
// that it reads the program as it was.
class MarkCollector final : public ScanSink {
 public:
  void OnLift(StreamPos pos) override { m_lifts.push_back(pos); }
  void OnToolRun(StreamPos begin, StreamPos end) override {
    m_runBegin = begin;
    m_runEnd = end;
  }

  void MarkLifts(unsigned char* data, std::size_t liftLength) {
    for (StreamPos pos : m_lifts) {
      data[pos] = '\'';
      std::memset(data + pos + 1, kMarkByte, liftLength - 1);
    }
    m_lifts.clear();
  }
  bool MarkRun(unsigned char* data) const {
    if (m_runBegin == kNoPos) return false;
    std::memset(data + m_runBegin, kMarkByte, static_cast<std::size_t>(m_runEnd - m_runBegin));
    return true;
  }

 private:
  std::vector<StreamPos> m_lifts;
  StreamPos m_runBegin = kNoPos;
  StreamPos m_runEnd = kNoPos;
};

// The program is scanned a slice at a time, its lifts marked after each.
constexpr std::size_t kSlice = 1 << 20;

}  // namespace

MarkedConversion MarkConversion(unsigned char* data, std::size_t size, bool removeToolParam) {
  ScanOptions options;
  options.findToolRun = removeToolParam;
  options.captureTexts = false;
  MarkCollector marks;
  NcScanner scanner(options, &marks);
  for (std::size_t done = 0; done < size;) {
    const std::size_t take = std::min(size - done, kSlice);
    scanner.Feed(data + done, take);
    marks.MarkLifts(data, scanner.LiftLength());
    done += take;
  }
  scanner.Finish();
  marks.MarkLifts(data, scanner.LiftLength());
  MarkedConversion result;
  result.liftCount = scanner.LiftCount();
  result.toolRunMarked = marks.MarkRun(data);
  return result;
}

}  // namespace zarvel
