#pragma once

// The middle of a search candidate (the bytes between its first and its
// last, which the blocks of candidates already matched), for the SSE2 and
// the AVX2 searches: each includes this once, and gets its own copy of all
// of it, built with its own instruction set.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zarvel {
namespace {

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

}  // namespace
}  // namespace zarvel
