#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "file_system.h"
#include "framework/dialog.h"
#include "zarvel_dlg.h"
#include "zarvel_win32_view.h"

namespace zarvel::ui {

// The main dialog (template IDD_ZARVEL_DIALOG): binds its controls and
// window messages to the toolkit-free CZarvelDlg, and adds the About item,
// the About box and the minimised icon.
class CZarvelWin32Dlg : public CDialog {
 public:
  CZarvelWin32Dlg();

 protected:
  bool OnInitDialog() override;
  // Enter neither reads the fields nor ends the dialog.
  void OnOK() override;
  // Esc, the close box or Close: the dialog ends.
  void OnCancel() override;
  bool OnCommand(UINT nID, UINT nNotifyCode) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* pResult) override;

  bool OnSysCommand(UINT nID, LPARAM lParam);
  // Files dropped on the dialog: the first is browsed.
  void OnDropFiles(HDROP hDropInfo);
  // Once the dialog is on screen: the files of the command line.
  void OnOpenCommandLineFiles();
  bool OnPaint();
  HICON OnQueryDragIcon();
  void OnBnClickedBrowse();
  void OnBnClickedConvert();

 private:
  HICON m_hIcon;
  LocalFileSystem m_fs;
  CZarvelWin32View m_view;
  CZarvelDlg m_dlg;
};

}  // namespace zarvel::ui
