#include "checked_convert.h"

#include <algorithm>
#include <optional>

#include "nc_scanner.h"
#include "scan_events.h"
#include "slice_pipeline.h"
#include "stream_compactor.h"

namespace zarvel {
namespace {

// A slice as the check left it, for the compactor that follows.
struct CheckedSlice {
  const unsigned char* data;
  std::size_t size;
  StreamPos offset;
  ScanEvents events;       // what the scanner reported while it took the slice
  ScanProgress scan;       // where it stood after
  StreamPos undecided;     // the check's Undecided() after it
  std::vector<bool> kept;  // whether each lift decided with it stays, in order
};

// The scanner and the check take the program on a thread of their own
// (RunSlicePipeline); the compactor follows on the calling one and asks the
// decisions the check passed on whether a lift stays.
class CheckedConverter final : public LiftDecisions {
 public:
  CheckedConverter(const WriteFn& write, const StreamConvertOptions& options, std::size_t waitLimit,
                   std::vector<LiftCheck>* checks)
      : m_checker(checks), m_scanner(Scan(options), &m_tee), m_waitLimit(waitLimit) {
    m_compactor.emplace(write, options.truncate, options.holdLimit, options.blockSize);
    m_compactor->DecideLiftsBy(this);
  }

  // A lift not yet passed on stays: the safe side.
  bool Kept(std::uint32_t ordinal) const override {
    return ordinal >= m_kept.size() || m_kept[ordinal];
  }

  // The first stage: a slice at a time, as StreamConverter feeds its
  // compactor.
  template <typename Emit>
  void Check(const unsigned char* block, std::size_t size, Emit&& emit) {
    ForEachSlice(block, size, [&](const unsigned char* slice, std::size_t bytes) {
      const StreamPos offset = m_scanner.Scanned();
      m_scanner.Feed(slice, bytes);
      m_checker.Advance(m_scanner.Progress(), slice, bytes, offset);
      emit(Decided(slice, bytes, offset));
    });
  }

  // The second stage. False when a write failed.
  bool Write(CheckedSlice& slice) {
    m_kept.insert(m_kept.end(), slice.kept.begin(), slice.kept.end());
    if (!m_compactor) return true;  // the rest is only checked
    slice.events.ReplayTo(&*m_compactor);
    m_ok = m_compactor->Advance(slice.scan, slice.data, slice.size, slice.offset, slice.undecided);
    if (slice.undecided != kNoPos && slice.scan.scanned - slice.undecided > m_waitLimit) Abandon();
    return m_ok;
  }

  // `whole`: the program was read to its end; otherwise what was read is
  // only described.
  bool Finish(bool whole, CheckedConversion* result) {
    if (!whole) m_settled = false;
    if (m_ok && whole) {
      m_scanner.Finish();
      const StreamPos end = m_scanner.Scanned();
      m_checker.Advance(m_scanner.Progress(), nullptr, 0, end);
      m_checker.EndData();
      CheckedSlice last = Decided(nullptr, 0, end);
      if (m_compactor) m_ok = Write(last) && m_compactor->Flush();
    }
    StreamConversion& stream = result->stream;
    stream.analysis = m_scanner.Analysis();
    stream.toolParamRemoved = m_scanner.FoundToolRun();
    stream.toolParamMisplaced = m_scanner.FoundMisplacedToolRun();
    stream.bytesRead = m_scanner.Scanned();
    stream.bytesWritten = m_compactor ? m_compactor->BytesWritten() : 0;
    stream.failure = m_ok ? StreamFailure::kNone : StreamFailure::kWrite;
    m_compactor.reset();  // its buffers go before the checks are written out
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

  // What the slice [data, data + size) at `offset` leaves decided, with the
  // lifts decided since the slice before.
  CheckedSlice Decided(const unsigned char* data, std::size_t size, StreamPos offset) {
    CheckedSlice slice{
        data, size, offset, std::move(m_events), m_scanner.Progress(), m_checker.Undecided(), {}};
    m_events = ScanEvents();
    const std::size_t decided = m_checker.DecidedLifts();
    for (; m_passedOn < decided; ++m_passedOn) {
      slice.kept.push_back(!IsPlain(m_checker.KindSoFar(m_passedOn)));
    }
    return slice;
  }

  // A decision waits for more than the wait limit: the rest is checked only.
  void Abandon() {
    m_compactor.reset();
    m_settled = false;
  }

  // The first stage's.
  LiftChecker m_checker;
  ScanEvents m_events;
  ScanTee m_tee{&m_checker, &m_events};
  NcScanner m_scanner;
  std::size_t m_passedOn = 0;  // the lifts whose decisions went to the second stage
  // The second stage's.
  std::optional<StreamCompactor> m_compactor;
  std::vector<bool> m_kept;  // by ordinal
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
  const bool readOk = RunSlicePipeline<CheckedSlice>(
      read, options.blockSize, &bytesRead,
      [&converter](const unsigned char* block, std::size_t size, auto&& emit) {
        converter.Check(block, size, emit);
      },
      [&converter](CheckedSlice& slice) { return converter.Write(slice); });
  const bool ok = converter.Finish(readOk, result);
  if (!readOk) result->stream.failure = StreamFailure::kRead;
  return ok;
}

}  // namespace zarvel
