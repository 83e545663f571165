#pragma once

// UTF-8 <-> UTF-16 for the wide Win32 API.

#include <string>
#include <string_view>

namespace zarvel::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
// The system's text for an error code, in UTF-8.
std::string ErrorText(unsigned long code);

}  // namespace zarvel::win32
