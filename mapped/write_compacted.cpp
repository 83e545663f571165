#include "write_compacted.h"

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

}  // namespace zarvel
