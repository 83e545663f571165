// ScanPlainLines 32 bytes at a time, for processors with AVX2: this file
// alone is built with -mavx2, and ScanPlainLines calls it only where the
// processor has it.

#include <immintrin.h>

#include "plain_lines_window.h"

namespace zarvel {
namespace {

// The bytes of a window that match, a bit per byte, from its two halves.
std::uint64_t Bits(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

__m256i Is(__m256i v, char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}

// The bytes of `v` in [low, low + count).
__m256i InRange(__m256i v, char low, char count) {
  const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(low + 128)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count)), shifted);
}

__m256i IsLetter(__m256i v) {
  return _mm256_andnot_si256(Is(v, 'M'), InRange(v, 'A', 26));
}

__m256i IsSign(__m256i v) {
  return _mm256_or_si256(Is(v, '-'), Is(v, '+'));
}

// Both halves written out, so that each mask is put together with fixed
// shifts.
Window ClassifyAvx2(const unsigned char* p) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  Window w;
  w.lf = Bits(Is(a, '\n'), Is(b, '\n'));
  w.cr = Bits(Is(a, '\r'), Is(b, '\r'));
  w.letter = Bits(IsLetter(a), IsLetter(b));
  w.g = Bits(Is(a, 'G'), Is(b, 'G'));
  w.z = Bits(Is(a, 'Z'), Is(b, 'Z'));
  w.digit = Bits(InRange(a, '0', 10), InRange(b, '0', 10));
  w.sign = Bits(IsSign(a), IsSign(b));
  w.point = Bits(Is(a, '.'), Is(b, '.'));
  return w;
}

}  // namespace

PlainLines ScanPlainLinesAvx2(const unsigned char* start, const unsigned char* limit,
                              const unsigned char* end) {
  return ScanWindows<ClassifyAvx2>(start, limit, end);
}

}  // namespace zarvel
