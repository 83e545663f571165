#pragma once

// The 64-byte windows of ScanPlainLines, for the builds that classify their
// bytes 16 (SSE2) or 32 (AVX2) at a time: each includes this once, and gets
// its own copy of all of it.

#include <cstdint>

#include "plain_lines.h"

namespace zarvel {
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

// The run of plain lines from `start`, its windows classified by Classify.
template <Window (*Classify)(const unsigned char*)>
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
    std::uint64_t g = w.g & body;
    if (faults != 0) g &= (std::uint64_t{1} << __builtin_ctzll(faults)) - 1;
    for (std::uint64_t rest = g, count = 0; rest != 0; rest &= rest - 1) {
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
    if ((w.z & body) != 0) run.lastZ = p + Last(w.z & body);
    if ((w.g & body) != 0) run.lastG = p + Last(w.g & body);
    if ((w.letter & body) != 0) run.lastLetter = p + Last(w.letter & body);
    run.words = run.words || (w.letter & body) != 0;
    p += Last(lf) + 1;
    if (faults != 0) break;
  }
  run.bytes = static_cast<std::size_t>(p - start);
  return run;
}

}  // namespace
}  // namespace zarvel
