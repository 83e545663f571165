/*
 * Copies data to an output without its mark bytes, gathering short kept runs into larger writes.
 * The version that reads a file passes each block through the in-memory one and compares the
 * file's identity before and after, so its success is known only once the output has been written.
 */
#include "write_compacted.h"

#include <algorithm>
#include <vector>

#include "compaction.h"

namespace zarvel {
namespace {

constexpr std::size_t kWriteBlock = 1 << 20;

// Gathers the kept runs into large writes.
class BlockWriter {
 public:
  BlockWriter(OutputFile& out, FileError* error) : m_out(out), m_error(error) {
    m_block.reserve(kWriteBlock);
  }
  bool Put(const unsigned char* data, std::size_t size) {
    // Held bytes go out before a large run is written directly, which keeps the order. With 600000
    // bytes held, a run of 500000 would pass 1048576, so the 600000 are written first.
    if (m_block.size() + size > kWriteBlock && !Flush()) return false;
    if (size >= kWriteBlock) return m_out.Write(data, size, m_error);
    m_block.insert(m_block.end(), data, data + size);
    return true;
  }
  bool Flush() {
    bool ok = m_block.empty() || m_out.Write(m_block.data(), m_block.size(), m_error);
    m_block.clear();
    return ok;
  }

 private:
  OutputFile& m_out;
  FileError* m_error;
  std::vector<unsigned char> m_block;
};

}  // namespace

bool WriteCompacted(const unsigned char* data, std::size_t size, OutputFile& out,
                    FileError* error) {
  BlockWriter writer(out, error);
  return ForEachKeptRun(data, size,
                        [&writer](const unsigned char* begin, const unsigned char* end) {
                          return writer.Put(begin, static_cast<std::size_t>(end - begin));
                        }) &&
         writer.Flush();
}

bool WriteCompactedFrom(MappableFile& file, std::uint64_t size, const std::string& path,
                        OutputFile& out, FileError* error) {
  FileIdentity before;
  if (!file.Identify(&before, error)) return false;
  std::vector<unsigned char> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kWriteBlock)));
  for (std::uint64_t offset = 0; offset < size;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - offset));
    // A short read is no failure: the next turn starts after the `got` bytes. Reading nothing
    // before `size` is reached means the file was cut.
    std::size_t got = 0;
    if (!file.ReadAt(offset, block.data(), want, &got, error)) return false;
    if (got == 0) return FailChanged(error, path, FileError::Code::kCut);
    if (!WriteCompacted(block.data(), got, out, error)) return false;
    offset += got;
  }
  FileIdentity after;
  if (!file.Identify(&after, error)) return false;
  // Tested before the identities are compared, so that a cut is reported as kCut and not as a mere
  // change.
  if (after.size < size) return FailChanged(error, path, FileError::Code::kCut);
  if (file.WrittenByOthers() || after != before) {
    return FailChanged(error, path, FileError::Code::kChangedWhileRead);
  }
  return true;
}

}  // namespace zarvel
