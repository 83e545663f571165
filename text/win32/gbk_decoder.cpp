/*
 * Converts GBK to UTF-8 by way of UTF-16: one call measures, the second fills, and Narrow does the
 * rest.
 */
#include <windows.h>

#include <string>
#include <string_view>

#include "win32_text.h"

namespace zarvel {

std::string GbkToUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  int n = ::MultiByteToWideChar(936, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(936, 0, bytes.data(), size, wide.data(), n);
  return win32::Narrow(wide);
}

}  // namespace zarvel
