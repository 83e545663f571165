#pragma once

#include <windows.h>

#include <string>

namespace zarvel::ui {

// String `id` of the string table; empty when there is none.
std::wstring LoadResourceString(HINSTANCE instance, UINT id);

}  // namespace zarvel::ui
