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

#if defined(__SSE2__)
namespace {

// The marks among 16 bytes, one bit each.
inline int MarksIn(const unsigned char* in, __m128i mark) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, mark));
}

inline void Copy16(unsigned char* out, const unsigned char* in) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
}

}  // namespace
#endif

// Where no byte is a mark, blocks of bytes are copied whole: o stays
// out + i as long as no mark has been met, and never passes it.
std::size_t CopyKept(unsigned char* out, const unsigned char* in, std::size_t size) {
  unsigned char* o = out;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kMarkByte));
  for (; i + 16 <= size; i += 16) {
    if (MarksIn(in + i, mark) == 0) {
      Copy16(o, in + i);
      o += 16;
      continue;
    }
    for (std::size_t k = i; k < i + 16; ++k) {
      if (in[k] != kMarkByte) *o++ = in[k];
    }
  }
  // The last few bytes: the 16 that end the data, when none is a mark, are
  // copied whole over the output of those already copied.
  if (i < size && size >= 16 && MarksIn(in + size - 16, mark) == 0) {
    Copy16(o - (16 - (size - i)), in + size - 16);
    return static_cast<std::size_t>(o - out) + (size - i);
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
