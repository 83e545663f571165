#include "checked_convert.h"

#include <algorithm>
#include <optional>

#include "nc_scanner.h"
#include "slice_scanner.h"
#include "stream_compactor.h"

namespace zarvel {
namespace {

// The scanner reads on a thread of its own (RunSlicePipeline); the check and
// the compactor follow on the calling one, each lift going to both, and the
// compactor asks the check whether a lift stays.
class CheckedConverter final : public ScanSink, public LiftDecisions {
 public:
  CheckedConverter(const WriteFn& write, const StreamConvertOptions& options, std::size_t waitLimit,
                   LiftChecks* checks)
      : m_scanner(Scan(options), true), m_checker(checks), m_waitLimit(waitLimit) {
    m_compactor.emplace(write, options.truncate, options.holdLimit, options.blockSize);
    m_compactor->DecideLiftsBy(this);
  }

  void OnLift(StreamPos pos) override {
    m_checker.OnLift(pos);
    if (m_compactor) m_compactor->OnLift(pos);
  }
  void OnToolRun(StreamPos begin, StreamPos end) override {
    if (m_compactor) m_compactor->OnToolRun(begin, end);
  }
  bool Kept(std::uint32_t ordinal) const override { return !IsPlain(m_checker.KindSoFar(ordinal)); }

  // The first stage.
  template <typename Emit, typename Share>
  void Scan(const unsigned char* block, std::size_t size, Emit&& emit, Share&& share) {
    m_scanner.Scan(block, size, emit, share);
  }

  // The second stage, a slice at a time. False when a write failed.
  bool Follow(ScannedSlice& slice) {
    slice.events.ReplayTo(this);
    m_checker.AddPlainRuns(slice.readAhead.Take().runs);
    m_checker.Advance(slice.scan, slice.data, slice.size, slice.offset);
    if (m_compactor) {
      const StreamPos undecided = m_checker.Undecided();
      m_ok = m_compactor->Advance(slice.scan, slice.data, slice.size, slice.offset, undecided);
      if (undecided != kNoPos && slice.scan.scanned - undecided > m_waitLimit) Abandon();
    }
    return m_ok;
  }

  // `whole`: the program was read to its end; otherwise what was read is
  // only described.
  bool Finish(bool whole, CheckedConversion* result) {
    if (!whole) m_settled = false;
    if (m_ok && whole) {
      ScannedSlice end = m_scanner.Finish();
      end.events.ReplayTo(this);
      m_checker.Advance(end.scan, nullptr, 0, end.offset);
      m_checker.EndData();
      if (m_compactor) {
        m_ok = m_compactor->Advance(end.scan, nullptr, 0, end.offset, m_checker.Undecided()) &&
               m_compactor->Flush();
      }
    }
    const NcScanner& scanner = m_scanner.Scanner();
    StreamConversion& stream = result->stream;
    stream.analysis = scanner.Analysis();
    stream.toolParamRemoved = scanner.FoundToolRun();
    stream.toolParamMisplaced = scanner.FoundMisplacedToolRun();
    stream.bytesRead = scanner.Scanned();
    stream.bytesWritten = m_compactor ? m_compactor->BytesWritten() : 0;
    stream.failure = m_ok ? StreamFailure::kNone : StreamFailure::kWrite;
    m_compactor.reset();  // its buffers go: nothing more is written
    if (!m_ok || !whole) {
      result->settled = false;
      return false;
    }
    m_checker.Finish();
    const std::size_t risky = CountRisky(result->checks);
    stream.liftsKept = static_cast<std::uint32_t>(risky);
    const std::string& safeHeight = stream.analysis.safeHeight;
    const bool runAmongLifts = safeHeight.find_first_of("()") != std::string::npos;
    result->settled = m_settled && !m_checker.Revised() && (risky == 0 || !runAmongLifts);
    return true;
  }

 private:
  // With every lift reported, the tool-parameter run is sought in the
  // program with every lift marked: the same run as with the risky lifts
  // left unmarked, unless a "T0 (" or a ")" lies within a lift, which only
  // a safe height that holds "(" or ")" allows (checked at the end).
  static ScanOptions Scan(const StreamConvertOptions& options) {
    ScanOptions scan;
    scan.findToolRun = options.removeToolParam;
    return scan;
  }

  // A decision waits for more than the wait limit: the rest is checked only.
  void Abandon() {
    m_compactor.reset();
    m_settled = false;
  }

  SliceScanner m_scanner;  // the first stage's
  LiftChecker m_checker;
  std::optional<StreamCompactor> m_compactor;
  std::size_t m_waitLimit;
  bool m_settled = true;
  bool m_ok = true;
};

}  // namespace

bool CheckedConvert(const ReadFn& read, const WriteFn& write, const StreamConvertOptions& options,
                    std::size_t waitLimit, CheckedConversion* result) {
  *result = CheckedConversion();
  CheckedConverter converter(write, options, waitLimit, &result->checks);
  std::uint64_t bytesRead = 0;
  const bool readOk = RunSlicePipeline<ScannedSlice>(
      read, options.blockSize, options.helpers, &bytesRead,
      [&converter](const unsigned char* block, std::size_t size, auto&& emit, auto&& share) {
        converter.Scan(block, size, emit, share);
      },
      [&converter](ScannedSlice& slice) { return converter.Follow(slice); });
  const bool ok = converter.Finish(readOk, result);
  if (!readOk) result->stream.failure = StreamFailure::kRead;
  return ok;
}

}  // namespace zarvel
