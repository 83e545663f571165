/*
 * Runs scanner and compactor in lockstep: the scanner reports lifts and tool runs to the compactor
 * as its sink, then the compactor gets the scanner's progress and the same bytes to write from.
 * StreamConvert drives a StreamConverter from a ReadFn; other callers use Feed repeatedly, then
 * Finish, then Result. A failed write clears m_ok, which turns later Feed and Finish calls into
 * no-ops returning false.
 */
#include "stream_convert.h"

#include <algorithm>
#include <cstring>

#include "held_bytes.h"
#include "nc_scanner.h"

namespace zarvel {
namespace {

ScanOptions ConversionScan(const StreamConvertOptions& options) {
  ScanOptions scan;
  scan.findToolRun = options.removeToolParam;
  scan.keptLifts = options.keptLifts;
  return scan;
}

}  // namespace

// m_compactor is declared before m_scanner, so it exists before the scanner is given its address.
StreamConverter::StreamConverter(const WriteFn& write, const StreamConvertOptions& options)
    : m_compactor(write, options.truncate, options.holdLimit, options.blockSize, options.form),
      m_scanner(ConversionScan(options), &m_compactor) {
  m_compactor.NoteRemoved(options.notedLifts);
}

// Scanned and written a slice at a time, so that the compactor reads bytes
// the scanner has just brought into the cache.
bool StreamConverter::Feed(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kSlice = 64 << 10;
  while (m_ok && size > 0) {
    const std::size_t take = std::min(size, kSlice);
    // Taken before Feed moves the scanner on: a first block of 102400 bytes gives offsets 0 and
    // 65536, the second slice being 36864 bytes.
    const StreamPos offset = m_scanner.Scanned();
    m_scanner.Feed(data, take);
    m_ok = m_compactor.Advance(m_scanner.Progress(), data, take, offset);
    data += take;
    size -= take;
  }
  return m_ok;
}

bool StreamConverter::Finish() {
  if (!m_ok) return false;
  m_scanner.Finish();
  // No new bytes, but finishing the scan can decide bytes still held, so they must go out before
  // Flush.
  m_ok = m_compactor.Advance(m_scanner.Progress(), nullptr, 0, m_scanner.Scanned()) &&
         m_compactor.Flush();
  return m_ok;
}

StreamConversion StreamConverter::Result() const {
  StreamConversion result;
  result.analysis = m_scanner.Analysis();
  result.toolParamRemoved = m_scanner.FoundToolRun();
  result.toolParamMisplaced = m_scanner.FoundMisplacedToolRun();
  result.liftsKept = m_scanner.KeptLiftCount();
  result.bytesRead = m_scanner.Scanned();
  result.bytesWritten = m_compactor.BytesWritten();
  result.shifts = m_compactor.Shifts();
  result.failure = m_ok ? StreamFailure::kNone : StreamFailure::kWrite;
  return result;
}

bool StreamConvert(const ReadFn& read, const WriteFn& write, const StreamConvertOptions& options,
                   StreamConversion* result) {
  StreamConverter converter(write, options);
  std::uint64_t bytesRead = 0;
  const bool readOk = ReadBlocks(read, options.blockSize, &bytesRead,
                                 [&converter](const unsigned char* block, std::size_t size) {
                                   return converter.Feed(block, size);
                                 });
  // ReadBlocks also returns true when Feed stopped it; Finish then does nothing and Result reports
  // kWrite.
  if (readOk) converter.Finish();
  *result = converter.Result();
  if (!readOk) result->failure = StreamFailure::kRead;
  return result->failure == StreamFailure::kNone;
}

}  // namespace zarvel
