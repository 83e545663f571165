#include "plain_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
    if (static_cast<unsigned>(c - 'A') >= 26 || c == 'M' || c == 'S') {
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

constexpr int kWindow = 64;
constexpr int kMaxG = 8;        // as many G words as a line holds
constexpr int kMaxGDigits = 6;  // "G000001" is still G1

// The classes of 64 bytes, a bit per byte.
struct Window {
  std::uint64_t lf = 0, cr = 0, letter = 0, g = 0, z = 0, digit = 0, sign = 0, point = 0;
};

// The bytes that end a run in a window of whole lines (its first byte starts
// a line): a byte of no word, a stray CR, a line that starts with no letter,
// a letter without digits, a sign not after its letter, a second point in a
// word.
std::uint64_t Faults(const Window& w) {
  const std::uint64_t d = w.digit;
  const std::uint64_t s = w.sign;
  const std::uint64_t pt = w.point;
  std::uint64_t faults = ~(w.lf | w.cr | w.letter | d | s | pt);
  faults |= w.cr & ~(w.lf >> 1);
  faults |= ((w.lf << 1) | 1) & (d | s | pt);
  faults |= w.letter & ~((d >> 1) | ((s | pt) >> 1 & d >> 2) | (s >> 1 & pt >> 2 & d >> 3));
  faults |= s & ~(w.letter << 1);
  faults |= ((pt << 1) + d) & ~d & pt;  // the byte after a point's digits is a point
  return faults;
}

// Whether the G word at `g` (its digits ending in the window) is G0 to G3
// written with digits only.
bool PlainGDigits(const unsigned char* g) {
  const unsigned char* q = g + 1;
  int value = 0;
  int digits = 0;
  for (; static_cast<unsigned>(*q - '0') < 10; ++q, ++digits) {
    if (digits < kMaxGDigits) value = value * 10 + (*q - '0');  // more is not plain anyway
  }
  return digits != 0 && digits <= kMaxGDigits && value <= 3 && *q != '.';
}

// PlainGDigits, with "G0" to "G3" and "G00" to "G03" told from their bytes
// first: most G words are written so.
bool PlainG(const unsigned char* g) {
  const auto digit = [](unsigned char c) { return static_cast<unsigned>(c - '0'); };
  const auto ends = [&digit](unsigned char c) { return digit(c) >= 10 && c != '.'; };
  if (digit(g[1]) <= 3 && ends(g[2])) return true;
  if (g[1] == '0' && digit(g[2]) <= 3 && ends(g[3])) return true;
  return PlainGDigits(g);
}

// The set bits (no popcnt instruction in the baseline x86 the builds target).
std::uint32_t Count(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
}

int Last(std::uint64_t bits) {
  return 63 - __builtin_clzll(bits);
}

std::uint64_t UpTo(int bit) {  // the bits up to `bit`, included
  return bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1;
}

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
  return _mm_andnot_si128(_mm_or_si128(Is(v, 'M'), Is(v, 'S')), InRange(v, 'A', 26));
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

// The run of plain lines from `start`, 64 bytes at a time.
PlainLines ScanWindows(const unsigned char* const start, const unsigned char* limit,
                       const unsigned char* end) {
  PlainLines run;
  const unsigned char* p = start;
  while (p < limit && end - p >= kWindow) {
    const Window w = Classify(p);
    std::uint64_t lf = w.lf;
    if (limit - p < kWindow) lf &= (std::uint64_t{1} << (limit - p)) - 1;
    if (lf == 0) break;
    std::uint64_t body = UpTo(Last(lf));
    std::uint64_t faults = Faults(w) & body;
    std::uint64_t gWords = w.g & body;
    if (faults != 0) gWords &= (std::uint64_t{1} << __builtin_ctzll(faults)) - 1;
    for (std::uint64_t rest = gWords, count = 0; rest != 0; rest &= rest - 1) {
      const int at = __builtin_ctzll(rest);
      if (!PlainG(p + at) || ++count > kMaxG) {  // more than a line's worth: read them one by one
        faults |= std::uint64_t{1} << at;
        break;
      }
    }
    if (faults != 0) {
      lf &= (std::uint64_t{1} << __builtin_ctzll(faults)) - 1;
      if (lf == 0) break;
      body = UpTo(Last(lf));
    }
    run.lines += Count(lf);
    // Selected rather than branched to: whether a window holds a Z or a G
    // follows no pattern.
    const std::uint64_t z = w.z & body;
    const std::uint64_t g = w.g & body;
    run.lastZ = z != 0 ? p + Last(z | 1) : run.lastZ;
    run.lastG = g != 0 ? p + Last(g | 1) : run.lastG;
    run.words |= (w.letter & body) != 0;
    p += Last(lf) + 1;
    if (faults != 0) break;
  }
  run.bytes = static_cast<std::size_t>(p - start);
  return run;
}

}  // namespace

PlainLines ScanPlainLines(const unsigned char* start, const unsigned char* limit,
                          const unsigned char* end) {
  return ScanWindows(start, limit, end);
}

#else

PlainLines ScanPlainLines(const unsigned char*, const unsigned char*, const unsigned char*) {
  return PlainLines();
}

#endif

}  // namespace zarvel
