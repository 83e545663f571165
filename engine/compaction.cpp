#include "compaction.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvel {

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

}  // namespace zarvel
