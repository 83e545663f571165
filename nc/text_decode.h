#pragma once

#include <string>
#include <string_view>

namespace zarvel {

bool IsValidUtf8(std::string_view bytes);

// NC text (a tool comment, a safe height) for display: kept when it is valid
// UTF-8, otherwise decoded from GBK (code page 936). Bytes that are neither
// become U+FFFD.
std::string NcTextToUtf8(std::string_view bytes);

}  // namespace zarvel
