#include "stream_analyse.h"

#include <algorithm>

#include "held_bytes.h"
#include "nc_scanner.h"
#include "slice_scanner.h"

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
    // The max keeps the count from stepping back where the last lift lies past scan.decided, which
    // would count line feeds twice.
    CountTo(std::max(m_counted, scan.decided));
    // Bytes before m_counted are not needed again; later ones must stay, as a lift among them may
    // be reported with a later block.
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
  // Each check holds its lift's line: with checks, the lines need no walk of
  // their own.
  LiftLines lines(&result->liftLines);
  LiftChecker checker(&result->checks);
  const bool countLines = options.wantLiftLines && !options.wantChecks;
  // The scanner reads on a thread of its own (RunSlicePipeline); the lines
  // or the check follow on this one.
  // The helpers check the slices ahead too, from the state the check posts.
  CheckStateBoard board;
  SliceScanner scanner(ScanOptions{}, options.wantChecks, options.wantChecks ? &board : nullptr);
  const auto follow = [&](ScannedSlice& slice) {
    if (countLines) {
      slice.events.ReplayTo(&lines);
      lines.Advance(slice.scan, slice.data, slice.size, slice.offset);
    }
    if (options.wantChecks) {
      checker.AddLifts(slice.events.Lifts());  // it takes no tool run
      SliceReadAhead found = slice.readAhead.Take();
      checker.AddPlainRuns(std::move(found.runs));
      checker.Advance(slice.scan, slice.data, slice.size, slice.offset, std::move(found.checked));
      board.Post(checker.State());
    }
    return true;
  };
  const bool readOk = RunSlicePipeline<ScannedSlice>(
      read, options.blockSize, options.helpers, &result->bytesRead,
      [&scanner](const unsigned char* block, std::size_t size, auto&& emit, auto&& share) {
        scanner.Scan(block, size, emit, share);
      },
      follow);
  if (readOk) {
    ScannedSlice end = scanner.Finish();
    follow(end);
    if (options.wantChecks) checker.Finish();
    result->checkedAhead = checker.TakenOver();
  }
  if (options.wantLiftLines && options.wantChecks) result->liftLines = LiftLinesOf(result->checks);
  result->analysis = scanner.Scanner().Analysis();
  result->failure = readOk ? StreamFailure::kNone : StreamFailure::kRead;
  return readOk;
}

}  // namespace zarvel
