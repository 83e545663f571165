#include "file_filter.h"

#include "win32_text.h"

namespace zarvel::ui {

std::wstring ToOpenFileFilter(std::string_view filter) {
  std::wstring wide = win32::Widen(filter);
  for (wchar_t& c : wide) {
    if (c == L'|') c = L'\0';
  }
  if (wide.empty() || wide.back() != L'\0') wide.push_back(L'\0');
  wide.push_back(L'\0');
  return wide;
}

}  // namespace zarvel::ui
