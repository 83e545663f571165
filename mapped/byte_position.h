#pragma once

#include <cstdint>

namespace zarvel {

// An offset into the mapped data of a working copy: the 32-bit position of
// CMappedFile's face. The engine counts in StreamPos.
using BytePos = std::uint32_t;

// What a search returns when it finds nothing: all bits set.
inline constexpr BytePos kNotFound = 0xFFFFFFFFu;

}  // namespace zarvel
