#include "resource_string.h"

namespace zarvel::ui {

std::wstring LoadResourceString(HINSTANCE instance, UINT id) {
  // With a zero buffer size LoadStringW hands out the resource's own text,
  // which is not terminated.
  const wchar_t* text = nullptr;
  int n = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

}  // namespace zarvel::ui
