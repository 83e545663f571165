#pragma once

// Programs in memory fed to the streaming engine, for the tests and the
// benchmarks.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "stream_io.h"

namespace zarvel {

// A ReadFn over bytes in memory, handing out at most `maxPiece` bytes a call
// (0: as many as asked for).
inline ReadFn ReadFromMemory(const unsigned char* data, std::size_t size,
                             std::size_t maxPiece = 0) {
  return [data, size, maxPiece, pos = std::size_t{0}](unsigned char* buffer, std::size_t capacity,
                                                      std::size_t* got) mutable {
    std::size_t n = std::min(capacity, size - pos);
    if (maxPiece != 0) n = std::min(n, maxPiece);
    if (n > 0) std::memcpy(buffer, data + pos, n);
    pos += n;
    *got = n;
    return true;
  };
}

}  // namespace zarvel
