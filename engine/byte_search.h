#pragma once

#include <array>
#include <cstddef>

namespace zarvel {

// The first occurrence of the `n` bytes at `pattern` in [begin, end), or null.
// Candidates are found a block of bytes at a time (by their first and last
// byte), so the search runs at the speed of memchr, not a compare per position.
const unsigned char* FindBytes(const unsigned char* begin, const unsigned char* end,
                               const unsigned char* pattern, std::size_t n);

// Every occurrence of the `n` bytes at `pattern` in [begin, end), overlapping
// ones too, front to back: at most `room` (64 or more) of their starts go to
// `matches`. The number found; *rest is where to look on, or null once every
// start was tested. One pass finds them all: a search that starts over after
// each match reads its block again.
std::size_t FindOccurrences(const unsigned char* begin, const unsigned char* end,
                            const unsigned char* pattern, std::size_t n,
                            const unsigned char** matches, std::size_t room,
                            const unsigned char** rest);

// Calls found(start) for each occurrence, as FindOccurrences finds them, until
// it returns false; false when it did.
template <typename Found>
bool ForEachOccurrence(const unsigned char* begin, const unsigned char* end,
                       const unsigned char* pattern, std::size_t n, Found&& found) {
  std::array<const unsigned char*, 256> matches;
  for (const unsigned char* p = begin; p != nullptr;) {
    const std::size_t count =
        FindOccurrences(p, end, pattern, n, matches.data(), matches.size(), &p);
    for (std::size_t i = 0; i < count; ++i) {
      if (!found(matches[i])) return false;
    }
  }
  return true;
}

}  // namespace zarvel
