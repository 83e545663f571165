/*
 * Converts between UTF-8 and UTF-16, measuring with a first call and filling an exactly sized
 * string with a second, and words system error codes in UTF-8.
 */
#include "win32_text.h"

#include <windows.h>

namespace zarvel::win32 {

std::wstring Widen(std::string_view utf8) {
  // The API treats a zero length as an error, so empty text returns early.
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  return utf8;
}

std::string ErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // On failure text stays null and n is 0, which leaves the message empty and leads to the "error
  // 5" form below.
  std::wstring message(text ? text : L"", n);
  if (text) ::LocalFree(text);
  // System messages end in a line break, which would split the caller's line.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : Narrow(message);
}

}  // namespace zarvel::win32
