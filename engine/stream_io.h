#pragma once

// How the streaming engine reads a program and writes its output.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace zarvel {

// Reads the next bytes of the program into `buffer`, at most `capacity`;
// *got == 0 means the end of the program. False when the read failed.
using ReadFn = std::function<bool(unsigned char* buffer, std::size_t capacity, std::size_t* got)>;
// Writes the next bytes of the output. False when the write failed.
using WriteFn = std::function<bool(const unsigned char* data, std::size_t size)>;
// Cuts the output back to its first `size` bytes. False when that failed.
using TruncateFn = std::function<bool(std::uint64_t size)>;

inline constexpr std::size_t kStreamBlock = 1 << 20;

// Reads the program a block at a time into `buffer` (not empty), handing
// each block to `take`. False when a read failed.
template <typename Take>
bool ReadBlocksInto(std::vector<unsigned char>& buffer, const ReadFn& read,
                    std::uint64_t* bytesRead, Take&& take) {
  for (;;) {
    std::size_t got = 0;
    if (!read(buffer.data(), buffer.size(), &got)) return false;
    if (got == 0) return true;
    *bytesRead += got;
    if (!take(buffer.data(), got)) return true;
  }
}

// The same, into a buffer of its own of `blockSize` bytes.
template <typename Take>
bool ReadBlocks(const ReadFn& read, std::size_t blockSize, std::uint64_t* bytesRead, Take&& take) {
  std::vector<unsigned char> buffer(std::max<std::size_t>(blockSize, 1));
  return ReadBlocksInto(buffer, read, bytesRead, std::forward<Take>(take));
}

// A ReadFn over bytes in memory (a mapped working copy, a test's program),
// handing out at most `maxPiece` bytes a call (0: as many as asked for).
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
