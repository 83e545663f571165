#include "about_dlg.h"

#include "resource.h"

namespace zarvel::ui {

CAboutDlg::CAboutDlg(HWND hWndOwner) : CDialog(IDD_ABOUTBOX, hWndOwner) {}

}  // namespace zarvel::ui
