#pragma once

// A modal dialog from a template, with its handlers as virtual members.

#include <windows.h>

namespace zarvel::ui {

class CDialog {
 public:
  explicit CDialog(UINT nIDTemplate, HWND hWndOwner = nullptr);
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog from its template, modal to its owner; returns the
  // value EndDialog was given, or -1 when the dialog could not be created.
  INT_PTR DoModal();

  HWND GetSafeHwnd() const { return m_hWnd; }
  UINT GetTemplateId() const { return m_nIDTemplate; }

 protected:
  // Centres the dialog over its owner, or on the screen when it has none.
  virtual bool OnInitDialog();
  // Enter, or the OK button: ends the dialog with IDOK.
  virtual void OnOK();
  // Esc, the close box or Close on the system menu: ends it with IDCANCEL.
  virtual void OnCancel();
  // A command of a control or menu other than OK and Cancel; true when handled.
  virtual bool OnCommand(UINT nID, UINT nNotifyCode);
  // Any other message; true when handled, with the dialog procedure's
  // result in *pResult. Unhandled messages get the dialog manager's default.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* pResult);

  void EndDialog(int nResult);
  void CenterWindow();

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void RouteCommand(UINT nID, UINT nNotifyCode);

  UINT m_nIDTemplate;
  HWND m_hWndOwner;
};

}  // namespace zarvel::ui
