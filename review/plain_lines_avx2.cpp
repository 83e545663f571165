// ScanPlainLines 32 bytes at a time, for processors with AVX2: this file
// alone is built with -mavx2, and ScanPlainLines calls it only where the
// processor has it.

#include <immintrin.h>

#include "plain_lines_window.h"

namespace zarvel {
namespace {

std::uint64_t Bits(__m256i equal, int half) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))} << (32 * half);
}

__m256i Is(__m256i v, char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// The bytes of `v` in [low, low + count).
__m256i InRange(__m256i v, char low, char count) {
  const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(low + 128)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count)), shifted);
}

Window ClassifyAvx2(const unsigned char* p) {
  Window w;
  for (int i = 0; i < kWindow / 32; ++i) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    w.lf |= Bits(Is(v, '\n'), i);
    w.cr |= Bits(Is(v, '\r'), i);
    w.letter |= Bits(_mm256_andnot_si256(Is(v, 'M'), InRange(v, 'A', 26)), i);
    w.g |= Bits(Is(v, 'G'), i);
    w.z |= Bits(Is(v, 'Z'), i);
    w.digit |= Bits(InRange(v, '0', 10), i);
    w.sign |= Bits(_mm256_or_si256(Is(v, '-'), Is(v, '+')), i);
    w.point |= Bits(Is(v, '.'), i);
  }
  return w;
}

}  // namespace

PlainLines ScanPlainLinesAvx2(const unsigned char* start, const unsigned char* limit,
                              const unsigned char* end) {
  return ScanWindows<ClassifyAvx2>(start, limit, end);
}

}  // namespace zarvel
