#pragma once

#include <cstddef>
#include <cstring>

namespace zarvel {

// The byte that marks what a conversion removes. It is never part of a valid
// GBK character, so every 0xFF byte of the data is dropped.
inline constexpr unsigned char kMarkByte = 0xFF;

// Calls keep(begin, end) for each run of the bytes at [data, data + size)
// that a compacted program keeps: every byte but the mark byte. Stops when
// keep returns false, and returns false then.
template <typename Keep>
bool ForEachKeptRun(const unsigned char* data, std::size_t size, Keep&& keep) {
  const unsigned char* const end = data + size;
  const unsigned char* p = data;
  while (p < end) {
    auto* mark = static_cast<const unsigned char*>(std::memchr(p, kMarkByte, end - p));
    const unsigned char* runEnd = mark ? mark : end;
    if (runEnd > p && !keep(p, runEnd)) return false;
    if (!mark) break;
    // Marks come in runs (a marked lift is one, all but its first byte), so
    // the whole run is passed here rather than by one memchr per byte.
    p = mark + 1;
    while (p < end && *p == kMarkByte) ++p;
  }
  return true;
}

// Copies the bytes of [in, in + size) that a compacted program keeps to `out`
// (room for `size` bytes) and returns how many that were. One pass, a block
// of bytes at a time, for data where marks are few.
std::size_t CopyKept(unsigned char* out, const unsigned char* in, std::size_t size);

}  // namespace zarvel
