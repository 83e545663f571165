#include "byte_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

#define ZARVEL_SEARCH_SSE2 1
#endif

namespace zarvel {

namespace {

// One candidate at a time: memchr finds the first byte, memcmp checks the rest.
const unsigned char* FindBytesPlain(const unsigned char* p, const unsigned char* lastStart,
                                    const unsigned char* pattern, std::size_t n) {
  while (p <= lastStart) {
    p = static_cast<const unsigned char*>(std::memchr(p, pattern[0], lastStart - p + 1));
    if (!p) return nullptr;
    if (std::memcmp(p + 1, pattern + 1, n - 1) == 0) return p;
    ++p;
  }
  return nullptr;
}

#ifdef ZARVEL_SEARCH_SSE2
// The middle bytes of a candidate against the pattern's: as two words of
// eight that overlap where there are 8 to 16 of them (a lift pattern's
// usually are), one at a time otherwise; patterns are short, so a loop beats
// a call to memcmp.
class Middle {
 public:
  Middle(const unsigned char* middle, std::size_t n) : m_middle(middle), m_n(n) {
    if (Wide()) {
      std::memcpy(&m_head, middle, 8);
      std::memcpy(&m_tail, middle + n - 8, 8);
    }
  }
  bool Matches(const unsigned char* at) const {
    if (!Wide()) {
      for (std::size_t i = 0; i < m_n; ++i) {
        if (at[i] != m_middle[i]) return false;
      }
      return true;
    }
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, at, 8);
    std::memcpy(&tail, at + m_n - 8, 8);
    return ((head ^ m_head) | (tail ^ m_tail)) == 0;
  }

 private:
  bool Wide() const { return m_n >= 8 && m_n <= 16; }

  const unsigned char* m_middle;
  std::size_t m_n;
  std::uint64_t m_head = 0;
  std::uint64_t m_tail = 0;
};

constexpr std::size_t kBlock = 16;

// The candidates among the 16 start positions at p, one bit each: a position
// is a candidate when its byte is the pattern's first and the byte n - 1
// further on is the pattern's last.
inline unsigned Candidates(const unsigned char* p, std::size_t n, __m128i first, __m128i last) {
  const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
}

// The matches among the start positions from `p`, while there is room, in
// one pass of two blocks of start positions at a time; only candidates are
// compared in full, in order. Where the blocks stop: the last match's next
// start once `room` is full, else the first start no block tested.
const unsigned char* FindAllSse2(const unsigned char* p, const unsigned char* lastStart,
                                 const unsigned char* pattern, std::size_t n,
                                 const unsigned char** matches, std::size_t room,
                                 std::size_t* count) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(pattern[n - 1]));
  const Middle middle(pattern + 1, n - 2);
  while (lastStart - p >= static_cast<std::ptrdiff_t>(2 * kBlock - 1)) {
    unsigned mask = Candidates(p, n, first, last) | Candidates(p + kBlock, n, first, last)
                                                        << kBlock;
    for (; mask != 0; mask &= mask - 1) {
      const unsigned char* const at = p + __builtin_ctz(mask);
      if (!middle.Matches(at + 1)) continue;
      matches[(*count)++] = at;
      if (*count == room) return at + 1;
    }
    p += 2 * kBlock;
  }
  return p;
}

// The first match: FindAllSse2 with room for one, then the last positions
// byte by byte.
const unsigned char* FindBytesSse2(const unsigned char* p, const unsigned char* lastStart,
                                   const unsigned char* pattern, std::size_t n) {
  const unsigned char* match = nullptr;
  std::size_t count = 0;
  p = FindAllSse2(p, lastStart, pattern, n, &match, 1, &count);
  return count == 1 ? match : FindBytesPlain(p, lastStart, pattern, n);
}

#endif

// The first match among the start positions [p, lastStart], SSE2 or byte by
// byte.
const unsigned char* FindFirst(const unsigned char* p, const unsigned char* lastStart,
                               const unsigned char* pattern, std::size_t n) {
  if (n == 1)
    return static_cast<const unsigned char*>(std::memchr(p, pattern[0], lastStart - p + 1));
#ifdef ZARVEL_SEARCH_SSE2
  return FindBytesSse2(p, lastStart, pattern, n);
#else
  return FindBytesPlain(p, lastStart, pattern, n);
#endif
}

}  // namespace

const unsigned char* FindBytes(const unsigned char* begin, const unsigned char* end,
                               const unsigned char* pattern, std::size_t n) {
  if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n)) return nullptr;
  const unsigned char* const lastStart = end - n;
  return FindFirst(begin, lastStart, pattern, n);
}

std::size_t FindOccurrences(const unsigned char* begin, const unsigned char* end,
                            const unsigned char* pattern, std::size_t n,
                            const unsigned char** matches, std::size_t room,
                            const unsigned char** rest) {
  *rest = nullptr;
  if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n)) return 0;
  const unsigned char* const lastStart = end - n;
  const unsigned char* p = begin;
  std::size_t count = 0;
#ifdef ZARVEL_SEARCH_SSE2
  if (n >= 2) p = FindAllSse2(p, lastStart, pattern, n, matches, room, &count);
#endif
  for (; count < room; ++count) {
    if (p > lastStart) return count;
    const unsigned char* const match = FindFirst(p, lastStart, pattern, n);
    if (match == nullptr) return count;
    matches[count] = match;
    p = match + 1;
  }
  *rest = p;
  return count;
}

}  // namespace zarvel
