#include "compaction.h"

#include <cstring>
#include <vector>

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
  const unsigned char* const end = data + size;
  const unsigned char* p = data;
  while (p < end) {
    auto* mark = static_cast<const unsigned char*>(std::memchr(p, kMarkByte, end - p));
    const unsigned char* runEnd = mark ? mark : end;
    if (runEnd > p && !writer.Put(p, runEnd - p)) return false;
    if (!mark) break;
    // Marks come in runs (a marked lift is one, all but its first byte), so
    // the whole run is passed here rather than by one memchr per byte.
    p = mark + 1;
    while (p < end && *p == kMarkByte) ++p;
  }
  return writer.Flush();
}

}  // namespace zarvel
