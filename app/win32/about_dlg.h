#pragma once

#include "framework/dialog.h"

namespace zarvel::ui {

// The About box (template IDD_ABOUTBOX): no members; its controls get the
// room their texts need, and its OK button, Esc and the close box end it.
class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(HWND hWndOwner);

 protected:
  bool OnInitDialog() override;
};

}  // namespace zarvel::ui
