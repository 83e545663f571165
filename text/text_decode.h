#pragma once

#include <string>
#include <string_view>

namespace zarvel {

bool IsValidUtf8(std::string_view bytes);

// Text that holds file names (which are bytes) for display: every valid
// UTF-8 character as it stands, every other byte as \xHH. Nothing else of
// the text is touched, so a GBK name never garbles the message around it.
std::string EscapeInvalidUtf8(std::string_view bytes);

// NC text (a tool comment, a safe height) for display: kept when it is valid
// UTF-8, otherwise decoded from GBK (code page 936). Bytes that are neither
// become U+FFFD.
std::string NcTextToUtf8(std::string_view bytes);

}  // namespace zarvel
