#include "checked_convert.h"

#include <algorithm>
#include <optional>

#include "nc_scanner.h"
#include "scan_in_slices.h"
#include "stream_compactor.h"

namespace zarvel {
namespace {

// The scanner's sink: each lift goes to the check and to the compactor, the
// check reads each slice right after the scanner, the compactor after the
// check, and the compactor asks the check whether a lift stays.
class CheckedConverter final : public ScanSink, public LiftDecisions {
 public:
  CheckedConverter(const WriteFn& write, const StreamConvertOptions& options, std::size_t waitLimit,
                   LiftChecks* checks, const AxisMotion& z)
      : m_scanner(Scan(options), this), m_checker(checks, z), m_waitLimit(waitLimit) {
    m_compactor.emplace(write, options.truncate, options.holdLimit, options.blockSize,
                        options.form);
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

  // Reads the program through `read` to its end or a failed write. False
  // when a read failed.
  bool Read(const ReadFn& read, std::size_t blockSize) {
    std::uint64_t bytesRead = 0;
    return ScanInSlices(read, blockSize, &m_scanner, &bytesRead,
                        [this](const unsigned char* slice, std::size_t size, StreamPos offset) {
                          return Follow(slice, size, offset);
                        });
  }

  // `whole`: the program was read to its end; otherwise what was read is
  // only described.
  bool Finish(bool whole, CheckedConversion* result) {
    if (!whole) m_settled = false;
    if (m_ok && whole) {
      m_scanner.Finish();
      const ScanProgress end = m_scanner.Progress();
      m_checker.Advance(end, nullptr, 0, m_scanner.Scanned());
      m_checker.EndData();
      if (m_compactor) {
        m_ok = m_compactor->Advance(end, nullptr, 0, m_scanner.Scanned(), m_checker.Undecided()) &&
               m_compactor->Flush();
      }
    }
    StreamConversion& stream = result->stream;
    stream.analysis = m_scanner.Analysis();
    stream.toolParamRemoved = m_scanner.FoundToolRun();
    stream.toolParamMisplaced = m_scanner.FoundMisplacedToolRun();
    stream.bytesRead = m_scanner.Scanned();
    stream.bytesWritten = m_compactor ? m_compactor->BytesWritten() : 0;
    if (m_compactor) stream.shifts = m_compactor->Shifts();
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

  // After the scanner took the slice [offset, offset + size). False when a
  // write failed.
  bool Follow(const unsigned char* slice, std::size_t size, StreamPos offset) {
    const ScanProgress scan = m_scanner.Progress();
    m_checker.Advance(scan, slice, size, offset);
    if (m_compactor) {
      const StreamPos undecided = m_checker.Undecided();
      m_ok = m_compactor->Advance(scan, slice, size, offset, undecided);
      if (undecided != kNoPos && scan.scanned - undecided > m_waitLimit) Abandon();
    }
    return m_ok;
  }

  // A decision waits for more than the wait limit: the rest is checked only.
  void Abandon() {
    m_compactor.reset();
    m_settled = false;
  }

  NcScanner m_scanner;
  LiftChecker m_checker;
  std::optional<StreamCompactor> m_compactor;
  std::size_t m_waitLimit;
  bool m_settled = true;
  bool m_ok = true;
};

}  // namespace

bool CheckedConvert(const ReadFn& read, const WriteFn& write, const StreamConvertOptions& options,
                    std::size_t waitLimit, CheckedConversion* result, const AxisMotion& z) {
  *result = CheckedConversion();
  CheckedConverter converter(write, options, waitLimit, &result->checks, z);
  const bool readOk = converter.Read(read, options.blockSize);
  const bool ok = converter.Finish(readOk, result);
  if (!readOk) result->stream.failure = StreamFailure::kRead;
  return ok;
}

}  // namespace zarvel
