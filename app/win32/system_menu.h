#pragma once

#include <windows.h>

#include <string>

namespace zarvel::ui {

// Appends a separator and the About item (IDM_ABOUTBOX) with `text` to a
// system menu; adds nothing when `text` is empty. True when it added them.
bool AppendAboutItem(HMENU menu, const std::wstring& text);

}  // namespace zarvel::ui
