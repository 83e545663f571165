// FindBytes and FindOccurrences 64 start positions at a time, for processors
// with AVX2: this file alone is built with -mavx2, and they call it only
// where the processor has it.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "byte_search.h"

namespace zarvel {
namespace {

constexpr std::ptrdiff_t kBlock = 32;

// The candidates among the 32 start positions at p, one bit each: a position
// is a candidate when its byte is the pattern's first and the byte n - 1
// further on is the pattern's last.
inline std::uint32_t Candidates(const unsigned char* p, std::size_t n, __m256i first,
                                __m256i last) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 1));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
}

// The middle bytes of a candidate against the pattern's: as two words of
// eight that overlap where there are 8 to 16 of them (a lift pattern's
// usually are), one at a time otherwise.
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

}  // namespace

std::size_t FindAllAvx2(const unsigned char* p, const unsigned char* lastStart,
                        const unsigned char* pattern, std::size_t n, const unsigned char** matches,
                        std::size_t room, const unsigned char** rest) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(pattern[n - 1]));
  const Middle middle(pattern + 1, n - 2);
  std::size_t count = 0;
  while (lastStart - p >= 2 * kBlock - 1 && room - count >= 2 * kBlock) {
    std::uint64_t mask = Candidates(p, n, first, last) |
                         std::uint64_t{Candidates(p + kBlock, n, first, last)} << kBlock;
    for (; mask != 0; mask &= mask - 1) {
      const auto offset = static_cast<std::size_t>(__builtin_ctzll(mask));
      if (middle.Matches(p + offset + 1)) matches[count++] = p + offset;
    }
    p += 2 * kBlock;
  }
  *rest = p;
  return count;
}

}  // namespace zarvel
