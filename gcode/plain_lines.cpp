#include "plain_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "plain_lines_window.h"
#endif

namespace zarvel {

int PlainMotion(const unsigned char* g) {
  int value = 0;
  for (++g; static_cast<unsigned>(*g - '0') < 10; ++g) {
    if (value < 1000) value = value * 10 + (*g - '0');  // a plain G word is G0 to G3
  }
  return value;
}

bool ReadPlainLine(const unsigned char* const p, const unsigned char* limit, PlainLine* line) {
  *line = PlainLine();
  int gWords = 0;
  for (const unsigned char* q = p; q < limit;) {
    const unsigned char c = *q;
    if (static_cast<unsigned>(c - 'A') >= 26 || c == 'M') {
      if (c == '\n' || (c == '\r' && limit - q >= 2 && q[1] == '\n')) {
        line->bytes = static_cast<std::size_t>(q - p) + (c == '\r' ? 2 : 1);
        return true;
      }
      return false;
    }
    const unsigned char* const letter = q++;
    line->letters |= 1u << (c - 'A');
    const bool negative = q < limit && *q == '-';
    if (negative) ++q;
    std::uint64_t value = 0;
    unsigned digits = 0;
    for (; q < limit && static_cast<unsigned>(*q - '0') < 10; ++q, ++digits) {
      if (digits < kGcodeMaxDigits) value = value * 10 + (*q - '0');
    }
    const unsigned whole = digits;
    const bool point = q < limit && *q == '.';
    if (point) {
      for (++q; q < limit && static_cast<unsigned>(*q - '0') < 10; ++q, ++digits) {
        if (digits < kGcodeMaxDigits) value = value * 10 + (*q - '0');
      }
    }
    if (digits == 0) return false;
    if (c == 'G') {
      if (negative || point || whole > 2 || value > 3 || ++gWords > 4) return false;
      line->motion = static_cast<int>(value);
    } else if (c == 'Z') {
      line->z = letter;
      line->zNumber = MakeGcodeNumber(value, digits, digits - whole, point, negative);
    }
  }
  return false;
}

#if defined(__SSE2__)

namespace {

// The bytes of a window that match, a bit per byte, from its four chunks.
std::uint64_t Bits(__m128i c0, __m128i c1, __m128i c2, __m128i c3) {
  const auto mask = [](__m128i chunk) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(chunk))};
  };
  return mask(c0) | mask(c1) << 16 | mask(c2) << 32 | mask(c3) << 48;
}

__m128i Is(__m128i v, char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

// The bytes of `v` in [low, low + count).
__m128i InRange(__m128i v, char low, char count) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 128)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

__m128i IsLetter(__m128i v) {
  return _mm_andnot_si128(Is(v, 'M'), InRange(v, 'A', 26));
}

__m128i IsSign(__m128i v) {
  return _mm_or_si128(Is(v, '-'), Is(v, '+'));
}

// The four chunks written out, so that each mask is put together with fixed
// shifts.
Window Classify(const unsigned char* p) {
  __m128i v[kWindow / 16];
  for (int i = 0; i < kWindow / 16; ++i) {
    v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  }
  const auto bits = [&v](auto test) {
    return Bits(test(v[0]), test(v[1]), test(v[2]), test(v[3]));
  };
  Window w;
  w.lf = bits([](__m128i c) { return Is(c, '\n'); });
  w.cr = bits([](__m128i c) { return Is(c, '\r'); });
  w.letter = bits(IsLetter);
  w.g = bits([](__m128i c) { return Is(c, 'G'); });
  w.z = bits([](__m128i c) { return Is(c, 'Z'); });
  w.digit = bits([](__m128i c) { return InRange(c, '0', 10); });
  w.sign = bits(IsSign);
  w.point = bits([](__m128i c) { return Is(c, '.'); });
  return w;
}

}  // namespace

PlainLines ScanPlainLinesSse2(const unsigned char* start, const unsigned char* limit,
                              const unsigned char* end) {
  return ScanWindows<Classify>(start, limit, end);
}

PlainLines ScanPlainLines(const unsigned char* start, const unsigned char* limit,
                          const unsigned char* end) {
#if defined(ZARVEL_AVX2_SCAN)
  if (__builtin_cpu_supports("avx2")) return ScanPlainLinesAvx2(start, limit, end);
#endif
  return ScanWindows<Classify>(start, limit, end);
}

#else

PlainLines ScanPlainLines(const unsigned char*, const unsigned char*, const unsigned char*) {
  return PlainLines();
}

PlainLines ScanPlainLinesSse2(const unsigned char*, const unsigned char*, const unsigned char*) {
  return PlainLines();
}

#endif

}  // namespace zarvel
