#pragma once

#include <cstddef>

namespace zarvel {

// The first occurrence of the `n` bytes at `pattern` in [begin, end), or null.
// Candidates are found a block of bytes at a time (by their first and last
// byte), so the search runs at the speed of memchr, not a compare per position.
const unsigned char* FindBytes(const unsigned char* begin, const unsigned char* end,
                               const unsigned char* pattern, std::size_t n);

// How many of the bytes in [begin, end) are `byte`, 16 at a time where the
// processor has SSE2.
std::size_t CountByte(const unsigned char* begin, const unsigned char* end, unsigned char byte);

}  // namespace zarvel
