/*
 * Runs the scanner over a program slice by slice and, after each slice, lets one follower catch
 * up: the lift checker when checks are wanted, else the line counter when lines are. The scanner
 * reports lifts to that same follower as its sink, so positions come in first and the slice's
 * bytes after them. Both entry points clear the result, follow the slices, then finish and
 * describe; the streamed one leaves out the finish when a read failed.
 */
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

  // A lift reported during this slice may start in an earlier one, so the bytes held since the
  // last count are gone through together with the new block. The count only runs forward, so lifts
  // have to come in rising order.
  void Advance(const ScanProgress& scan, const unsigned char* block, std::size_t size,
               StreamPos offset) {
    m_bytes.SetBlock(block, size, offset);
    for (StreamPos lift : m_pending) {
      CountTo(lift);
      m_lines->push_back(m_line);
    }
    m_pending.clear();
    // Goes no further than the scanner has decided, as a lift may still be reported beyond that.
    // The maximum keeps the count from stepping back when a lift already took it past that point.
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

// One reading of a program: the scanner, and the lines or the check of the
// lifts following it slice by slice.
class AnalysisReading {
 public:
  AnalysisReading(const StreamAnalyseOptions& options, StreamAnalysis* result)
      : m_options(options),
        m_result(result),
        m_lines(&result->liftLines),
        m_checker(&result->checks, options.zMotion),
        m_scanner(ScanOptionsFor(options), SinkFor(options)) {}

  NcScanner* Scanner() { return &m_scanner; }

  // After the scanner took the slice [offset, offset + size).
  bool Follow(const unsigned char* slice, std::size_t size, StreamPos offset) {
    if (m_options.wantChecks) {
      m_checker.Advance(m_scanner.Progress(), slice, size, offset);
    } else if (m_options.wantLiftLines) {
      m_lines.Advance(m_scanner.Progress(), slice, size, offset);
    }
    return true;
  }

  // The program has ended.
  void Finish() {
    m_scanner.Finish();
    // The scanner may report its last lifts only on finishing, so an empty slice at the end
    // position hands them to the follower.
    Follow(nullptr, 0, m_scanner.Scanned());
    if (m_options.wantChecks) m_checker.Finish();
    // With checks wanted the line counter was never fed, so the lines are taken from the checks,
    // once the checker has finished.
    if (m_options.wantLiftLines && m_options.wantChecks) {
      m_result->liftLines = LiftLinesOf(m_result->checks);
    }
  }

  // What the scanner found, read whole or not.
  void Describe() {
    NcAnalysis& analysis = m_result->analysis;
    analysis = m_scanner.Analysis();
    if (m_options.findToolRun) {
      analysis.hasToolRun = m_scanner.FoundToolRun();
      analysis.toolRunMisplaced = m_scanner.FoundMisplacedToolRun();
    }
  }

 private:
  static ScanOptions ScanOptionsFor(const StreamAnalyseOptions& options) {
    ScanOptions scan;
    scan.findToolRun = options.findToolRun;
    return scan;
  }
  // Each check holds its lift's line: with checks, the lines need no count
  // of their own.
  ScanSink* SinkFor(const StreamAnalyseOptions& options) {
    if (options.wantChecks) return &m_checker;
    if (options.wantLiftLines) return &m_lines;
    return nullptr;
  }

  // Held by reference: the caller's options must outlive the reading.
  const StreamAnalyseOptions& m_options;
  StreamAnalysis* m_result;
  LiftLines m_lines;
  LiftChecker m_checker;
  NcScanner m_scanner;  // after its sinks
};

}  // namespace

bool StreamAnalyse(const ReadFn& read, const StreamAnalyseOptions& options,
                   StreamAnalysis* result) {
  *result = StreamAnalysis();
  AnalysisReading reading(options, result);
  const bool readOk =
      ScanInSlices(read, options.blockSize, reading.Scanner(), &result->bytesRead,
                   [&reading](const unsigned char* slice, std::size_t size, StreamPos offset) {
                     return reading.Follow(slice, size, offset);
                   });
  // After a failed read the end of the bytes is not the end of the program, so nothing is
  // finished, but what was found so far is still described.
  if (readOk) reading.Finish();
  reading.Describe();
  result->failure = readOk ? StreamFailure::kNone : StreamFailure::kRead;
  return readOk;
}

void AnalyseInPlace(const unsigned char* data, std::size_t size,
                    const StreamAnalyseOptions& options, StreamAnalysis* result) {
  *result = StreamAnalysis();
  AnalysisReading reading(options, result);
  ScanBytesInSlices(data, size, reading.Scanner(),
                    [&reading](const unsigned char* slice, std::size_t bytes, StreamPos offset) {
                      return reading.Follow(slice, bytes, offset);
                    });
  reading.Finish();
  reading.Describe();
  result->bytesRead = size;
}

}  // namespace zarvel
