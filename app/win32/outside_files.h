#pragma once

// Files handed to Zarvel.exe from outside: named on its command line (as
// Explorer's "Open with" and a drop on the executable do) or dropped on its
// window. Paths come back in UTF-8, made full.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

namespace zarvel::ui {

// The files a command line names after the program's own name.
std::vector<std::string> CommandLineFiles(const wchar_t* commandLine);

// The files of a WM_DROPFILES drop, which this releases.
std::vector<std::string> TakeDroppedFiles(HDROP drop);

}  // namespace zarvel::ui
