/*
 * Adds a separator and a command to a menu, checking handle and text before touching it.
 */
#include "system_menu.h"

#include "resource.h"

namespace zarvel::ui {

bool AppendAboutItem(HMENU menu, const std::wstring& text) {
  if (!menu || text.empty()) return false;
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text.c_str());
  return true;
}

}  // namespace zarvel::ui
