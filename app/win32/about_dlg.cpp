/*
 * Fits the controls before the base class centres the box, so that centring uses the final size.
 */
#include "about_dlg.h"

#include "dialog_text_fit.h"
#include "resource.h"

namespace zarvel::ui {

CAboutDlg::CAboutDlg(HWND hWndOwner) : CDialog(IDD_ABOUTBOX, hWndOwner) {}

bool CAboutDlg::OnInitDialog() {
  FitDialogToTexts(m_hWnd);
  return CDialog::OnInitDialog();
}

}  // namespace zarvel::ui
