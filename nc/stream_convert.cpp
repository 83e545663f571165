/*
 * Drives the scanner over a program that arrives in blocks, either to convert it or only to
 * analyse it. StreamConvert feeds a StreamConverter, whose scanner reports lifts and the
 * tool-parameter run to the compactor, which writes the output. StreamAnalyse writes nothing and
 * lets a LiftChecker or LiftLines listen instead. In both, the scanner takes a block before its
 * listener advances over the same block, and after a complete read an advance with an empty block
 * follows the scanner's Finish.
 */
#include "stream_convert.h"

#include <algorithm>
#include <cstring>

#include "held_bytes.h"
#include "nc_scanner.h"

namespace zarvel {
namespace {

// Reads the program a block at a time into one buffer, handing each block
// to `take`. False when a read failed.
template <typename Take>
bool ReadBlocks(const ReadFn& read, std::size_t blockSize, std::uint64_t* bytesRead, Take&& take) {
  // At least one byte, since a read into an empty buffer gets 0 bytes and would pass for the end
  // of the program.
  std::vector<unsigned char> buffer(std::max<std::size_t>(blockSize, 1));
  for (;;) {
    std::size_t got = 0;
    if (!read(buffer.data(), buffer.size(), &got)) return false;
    if (got == 0) return true;
    *bytesRead += got;
    // Stopping early is no read error: the converter remembers its own failure and reports it in
    // Result.
    if (!take(buffer.data(), got)) return true;
  }
}

// The line of each lift, counted while the program streams past.
class LiftLines final : public ScanSink {
 public:
  explicit LiftLines(std::vector<std::uint32_t>* lines) : m_lines(lines) {}
  // The bytes before the lift are not at hand until Advance, so the position waits.
  void OnLift(StreamPos pos) override { m_pending.push_back(pos); }
  void OnToolRun(StreamPos, StreamPos) override {}

  void Advance(const NcScanner& scanner, const unsigned char* block, std::size_t size,
               StreamPos offset) {
    m_bytes.SetBlock(block, size, offset);
    for (StreamPos lift : m_pending) {
      CountTo(lift);
      m_lines->push_back(m_line);
    }
    m_pending.clear();
    // Never back to before the last lift counted, or line feeds would be counted twice.
    CountTo(std::max(m_counted, scanner.Decided()));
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

namespace {

ScanOptions ConversionScan(const StreamConvertOptions& options) {
  ScanOptions scan;
  scan.findToolRun = options.removeToolParam;
  return scan;
}

}  // namespace

StreamConverter::StreamConverter(const WriteFn& write, const StreamConvertOptions& options)
    : m_compactor(write, options.truncate, options.holdLimit, options.blockSize),
      m_scanner(ConversionScan(options), &m_compactor) {}

// Scanned and written a slice at a time, so that the compactor reads bytes
// the scanner has just brought into the cache.
bool StreamConverter::Feed(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kSlice = 64 << 10;
  while (m_ok && size > 0) {
    const std::size_t take = std::min(size, kSlice);
    // Taken before the scanner moves on: a first call with 150000 bytes gives slices at 0, 65536
    // and 131072, the last of 18928 bytes.
    const StreamPos offset = m_scanner.Scanned();
    m_scanner.Feed(data, take);
    m_ok = m_compactor.Advance(m_scanner, data, take, offset);
    data += take;
    size -= take;
  }
  return m_ok;
}

bool StreamConverter::Finish() {
  if (!m_ok) return false;
  m_scanner.Finish();
  // The order matters: the scanner's Finish settles what waited for more input, the empty Advance
  // writes it, and Flush sends out the buffer unless a write failed.
  m_ok = m_compactor.Advance(m_scanner, nullptr, 0, m_scanner.Scanned()) && m_compactor.Flush();
  return m_ok;
}

StreamConversion StreamConverter::Result() const {
  StreamConversion result;
  result.analysis = m_scanner.Analysis();
  result.toolParamRemoved = m_scanner.FoundToolRun();
  result.bytesRead = m_scanner.Scanned();
  result.bytesWritten = m_compactor.BytesWritten();
  // Read errors are unknown here; StreamConvert puts kRead over this value.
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
  // After a failed read the converter is not finished, so undecided and buffered bytes stay
  // unwritten.
  if (readOk) converter.Finish();
  *result = converter.Result();
  if (!readOk) result->failure = StreamFailure::kRead;
  return result->failure == StreamFailure::kNone;
}

bool StreamAnalyse(const ReadFn& read, const StreamAnalyseOptions& options,
                   StreamAnalysis* result) {
  *result = StreamAnalysis();
  // Each check holds its lift's line: with checks, the lines need no walk of
  // their own.
  LiftLines lines(&result->liftLines);
  LiftChecker checker(&result->checks);
  const bool countLines = options.wantLiftLines && !options.wantChecks;
  // The scanner takes a single sink; with neither checks nor lines wanted it runs with none.
  ScanSink* sink = options.wantChecks ? static_cast<ScanSink*>(&checker)
                   : countLines       ? &lines
                                      : nullptr;
  NcScanner scanner(ScanOptions{}, sink);
  const auto advance = [&](const unsigned char* block, std::size_t size, StreamPos offset) {
    if (countLines) lines.Advance(scanner, block, size, offset);
    if (options.wantChecks) checker.Advance(scanner, block, size, offset);
  };
  const bool readOk = ReadBlocks(read, options.blockSize, &result->bytesRead,
                                 [&](const unsigned char* block, std::size_t size) {
                                   const StreamPos offset = scanner.Scanned();
                                   scanner.Feed(block, size);
                                   advance(block, size, offset);
                                   return true;
                                 });
  if (readOk) {
    scanner.Finish();
    advance(nullptr, 0, scanner.Scanned());
    if (options.wantChecks) checker.Finish();
  }
  if (options.wantLiftLines && options.wantChecks) {
    for (const LiftCheck& check : result->checks) result->liftLines.push_back(check.line);
  }
  result->analysis = scanner.Analysis();
  result->failure = readOk ? StreamFailure::kNone : StreamFailure::kRead;
  return readOk;
}

ReadFn ReadFromMemory(const unsigned char* data, std::size_t size, std::size_t maxPiece) {
  return [data, size, maxPiece, pos = std::size_t{0}](unsigned char* buffer, std::size_t capacity,
                                                      std::size_t* got) mutable {
    // pos never passes size, so this cannot wrap, and at the end it gives 0, which ReadBlocks
    // takes as the end. With maxPiece 3 and a larger buffer, 10 bytes come as 3, 3, 3 and 1.
    std::size_t n = std::min(capacity, size - pos);
    if (maxPiece != 0) n = std::min(n, maxPiece);
    if (n > 0) std::memcpy(buffer, data + pos, n);
    pos += n;
    *got = n;
    return true;
  };
}

}  // namespace zarvel
