#pragma once

// A message box with three buttons that say what they do: the system's
// box with the buttons IDYES, IDNO and IDCANCEL, their labels set and the
// buttons widened (and the box with them) to hold them.

#include <windows.h>

#include <string>

namespace zarvel::ui {

struct CButtonLabels {
  std::wstring yes;     // IDYES
  std::wstring no;      // IDNO
  std::wstring cancel;  // IDCANCEL
};

// MessageBoxW with MB_YESNOCANCEL in `type`, the buttons labelled: the id
// of the button pressed, IDCANCEL where the box is closed.
int MessageBoxWithLabels(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT type, const CButtonLabels& labels);

}  // namespace zarvel::ui
