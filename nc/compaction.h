#pragma once

#include <cstddef>

#include "file_system.h"

namespace zarvel {

// The byte that marks what a conversion removes. It is never part of a valid
// GBK character, so every 0xFF byte of the data is dropped.
inline constexpr unsigned char kMarkByte = 0xFF;

// Writes `data` to `out` without its mark bytes; every other byte, zero bytes
// included, goes out as it stands.
bool WriteCompacted(const unsigned char* data, std::size_t size, OutputFile& out, FileError* error);

}  // namespace zarvel
