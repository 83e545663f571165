#include "compaction.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::size_t CopyKept(unsigned char* out, const unsigned char* in, std::size_t size) {
  unsigned char* o = out;
  std::size_t i = 0;
#if defined(__SSE2__)
  // 32 bytes at a time: stored whole when none is a mark (o never passes
  // out + i, so the stores stay within the room given).
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kMarkByte));
  for (; i + 32 <= size; i += 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
    const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(low, mark), _mm_cmpeq_epi8(high, mark));
    if (_mm_movemask_epi8(marks) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), high);
      o += 32;
      continue;
    }
    for (std::size_t k = i; k < i + 32; ++k) {
      if (in[k] != kMarkByte) *o++ = in[k];
    }
  }
#endif
  for (; i < size; ++i) {
    if (in[i] != kMarkByte) *o++ = in[i];
  }
  return static_cast<std::size_t>(o - out);
}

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
