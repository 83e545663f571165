// FindBytes and FindOccurrences 64 start positions at a time, for processors
// with AVX2: this file alone is built with -mavx2, and they call it only
// where the processor has it.

#include <immintrin.h>

#include <cstdint>

#include "byte_search.h"
#include "byte_search_middle.h"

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
