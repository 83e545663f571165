#pragma once

#include <cstddef>

#include "file_system.h"

namespace zarvel {

// Writes `data` to `out` without its mark bytes; every other byte, zero bytes
// included, goes out as it stands.
bool WriteCompacted(const unsigned char* data, std::size_t size, OutputFile& out, FileError* error);

}  // namespace zarvel
