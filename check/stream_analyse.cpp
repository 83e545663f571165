#include "stream_analyse.h"

#include <algorithm>

#include "held_bytes.h"
#include "nc_scanner.h"
#include "scan_in_slices.h"

namespace zarvel {
namespace {

// The line of each lift, counted while the program streams past.
class LiftLines final : public ScanSink {
 public:
  explicit LiftLines(std::vector<std::uint32_t>* lines) : m_lines(lines) {}
  void OnLift(StreamPos pos) override { m_pending.push_back(pos); }
  void OnToolRun(StreamPos, StreamPos) override {}

  void Advance(const ScanProgress& scan, const unsigned char* block, std::size_t size,
               StreamPos offset) {
    m_bytes.SetBlock(block, size, offset);
    for (StreamPos lift : m_pending) {
      CountTo(lift);
      m_lines->push_back(m_line);
    }
    m_pending.clear();
    CountTo(std::max(m_counted, scan.decided));
    m_bytes.KeepFrom(m_counted);
  }

 private:
  void CountTo(StreamPos pos) {
    m_bytes.ForEachPiece(m_counted, pos, [this](const unsigned char* bytes, std::size_t count) {
      m_line += static_cast<std::uint32_t>(std::count(bytes, bytes + count, '\n'));
    });
    m_counted = pos;
  }

  std::vector<std::uint32_t>* m_lines;
  std::vector<StreamPos> m_pending;
  HeldBytes m_bytes;
  StreamPos m_counted = 0;
  std::uint32_t m_line = 1;
};

}  // namespace

bool StreamAnalyse(const ReadFn& read, const StreamAnalyseOptions& options,
                   StreamAnalysis* result) {
  *result = StreamAnalysis();
  // Each check holds its lift's line: with checks, the lines need no count
  // of their own.
  LiftLines lines(&result->liftLines);
  LiftChecker checker(&result->checks);
  const bool countLines = options.wantLiftLines && !options.wantChecks;
  ScanSink* sink = nullptr;
  if (options.wantChecks) sink = &checker;
  if (countLines) sink = &lines;
  NcScanner scanner(ScanOptions{}, sink);
  const auto follow = [&](const unsigned char* slice, std::size_t size, StreamPos offset) {
    if (sink == &checker) checker.Advance(scanner.Progress(), slice, size, offset);
    if (sink == &lines) lines.Advance(scanner.Progress(), slice, size, offset);
    return true;
  };
  const bool readOk = ScanInSlices(read, options.blockSize, &scanner, &result->bytesRead, follow);
  if (readOk) {
    scanner.Finish();
    follow(nullptr, 0, scanner.Scanned());
    if (options.wantChecks) checker.Finish();
  }
  if (options.wantLiftLines && options.wantChecks) result->liftLines = LiftLinesOf(result->checks);
  result->analysis = scanner.Analysis();
  result->failure = readOk ? StreamFailure::kNone : StreamFailure::kRead;
  return readOk;
}

}  // namespace zarvel
