/*
 * Fills in the system dialog's request, runs it, and hands back the chosen path in UTF-8 only when
 * a file was picked.
 */
#include "open_file_dialog.h"

#include <commdlg.h>

#include <vector>

#include "file_filter.h"
#include "win32_text.h"

namespace zarvel::ui {

bool ChooseFileToOpen(HWND owner, std::string_view description, std::string_view pattern,
                      std::string* path) {
  const std::wstring wideFilter = ToOpenFileFilter(description, pattern);
  // Zero-filled because the dialog reads lpstrFile as its initial file name; a leading null means
  // none.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = wideFilter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;
  if (!::GetOpenFileNameW(&ofn)) return false;
  *path = win32::Narrow(file.data());
  return true;
}

}  // namespace zarvel::ui
