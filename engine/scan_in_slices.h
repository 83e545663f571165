#pragma once

// A program read a block at a time and scanned a slice at a time, each slice
// handed on while its bytes are still in the processor's caches: the readers
// that follow the scanner (the lift check, the compactor) read the same bytes
// right after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "nc_scanner.h"
#include "stream_io.h"

namespace zarvel {

// The most the scanner takes before the readers that follow it read the same
// bytes: small enough to stay in the caches between the two.
inline constexpr std::size_t kScanSlice = 64 << 10;

// Feeds the bytes [data, data + size) to `scanner` a slice at a time,
// calling follow(slice, size, offset) after each with the slice's bytes and
// its position in the program; false as soon as `follow` says false to stop.
template <typename Follow>
bool ScanBytesInSlices(const unsigned char* data, std::size_t size, NcScanner* scanner,
                       Follow&& follow) {
  while (size > 0) {
    const std::size_t slice = std::min(size, kScanSlice);
    const StreamPos offset = scanner->Scanned();
    scanner->Feed(data, slice);
    if (!follow(data, slice, offset)) return false;
    data += slice;
    size -= slice;
  }
  return true;
}

// Reads the program through `read` in blocks of `blockSize` bytes and feeds
// each to `scanner` with ScanBytesInSlices. Like ReadBlocks: false when a
// read failed, true at the end of the program or when `follow` stopped. The
// scanner is not finished.
template <typename Follow>
bool ScanInSlices(const ReadFn& read, std::size_t blockSize, NcScanner* scanner,
                  std::uint64_t* bytesRead, Follow&& follow) {
  return ReadBlocks(read, blockSize, bytesRead, [&](const unsigned char* block, std::size_t size) {
    return ScanBytesInSlices(block, size, scanner, follow);
  });
}

}  // namespace zarvel
