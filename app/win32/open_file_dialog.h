#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zarvel::ui {

// The platform's open-file dialog, modal to `owner`, with one file type
// (its description and pattern, UTF-8), no default extension or file name,
// the read-only box hidden, and a file that need not exist. False when the
// user cancels; otherwise the full path (UTF-8) in *path.
bool ChooseFileToOpen(HWND owner, std::string_view description, std::string_view pattern,
                      std::string* path);

}  // namespace zarvel::ui
