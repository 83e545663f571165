/*
 * Builds a string with zeros inside it, so its size(), not a search for a zero, gives its length.
 */
#include "file_filter.h"

#include "win32_text.h"

namespace zarvel::ui {

std::wstring ToOpenFileFilter(std::string_view description, std::string_view pattern) {
  std::wstring wide = win32::Widen(description);
  wide.push_back(L'\0');
  wide += win32::Widen(pattern);
  wide.push_back(L'\0');
  wide.push_back(L'\0');
  return wide;
}

}  // namespace zarvel::ui
