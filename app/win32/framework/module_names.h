#pragma once

// Names derived from the executable's path.

#include <string>
#include <string_view>

namespace zarvel::ui {

// "C:\tools\Zarvel.exe" -> "Zarvel": the file name without its extension.
std::wstring AppNameFromModulePath(std::wstring_view path);
// "C:\tools\Zarvel.exe", "guide.txt" -> "C:\tools\guide.txt": the file
// `name` beside the executable.
std::wstring HelpPathFromModulePath(std::wstring_view path, std::wstring_view name);

}  // namespace zarvel::ui
