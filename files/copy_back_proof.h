#pragma once

// What a copy-back stopped midway (killed, or the power lost) can have left
// in a program with several names: the conversion is written into the
// program from its start, page by page, and then the program is cut to the
// conversion's length. Each page of the program then holds the conversion's
// bytes up to some point and the original's after it (all of either), and
// the program is as long as the original, the conversion, or in between.
// Anything else was written by someone else, and is the user's.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zarvel {

// Reads up to `capacity` bytes from `offset` of one file; false when the
// read failed. *got < capacity only at the end of the file.
using ReadAtFn = std::function<bool(std::uint64_t offset, unsigned char* buffer,
                                    std::size_t capacity, std::size_t* got)>;

struct CopyBackFiles {
  ReadAtFn program;
  std::uint64_t programSize = 0;
  ReadAtFn original;
  std::uint64_t originalSize = 0;
  ReadAtFn converted;
  std::uint64_t convertedSize = 0;
};

// Whether the program holds only what a copy-back of the conversion over
// the original leaves, at whatever moment it was stopped. False too when a
// file could not be read.
bool IsLeftByACopyBack(const CopyBackFiles& files);

// The size of the pages a copy-back is judged by.
inline constexpr std::size_t kCopyBackPage = 4096;

}  // namespace zarvel
