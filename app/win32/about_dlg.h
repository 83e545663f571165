#pragma once

#include "framework/dialog.h"

namespace zarvel::ui {

// The About box (template IDD_ABOUTBOX): no members and no handlers of its
// own; its OK button, Esc and the close box end it.
class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(HWND hWndOwner);
};

}  // namespace zarvel::ui
