/*
 * Runs a modal dialog and turns its window messages into virtual calls. DoModal sends the object's
 * address through the dialog manager; DialogProc stores it with the window at WM_INITDIALOG and
 * from then on forwards messages to Dispatch. Commands go to OnOK, OnCancel or OnCommand, and what
 * OnCommand leaves goes to the application object. The CDialog must outlive its window.
 */
#include "dialog.h"

#include "win_app.h"

namespace zarvel::ui {

CDialog::CDialog(UINT nIDTemplate, HWND hWndOwner)
    : m_nIDTemplate(nIDTemplate), m_hWndOwner(hWndOwner) {}

INT_PTR CDialog::DoModal() {
  CWinApp* app = TheApp();
  // Without an application object the template is looked up in the executable itself.
  HINSTANCE instance = app ? app->m_hInstance : ::GetModuleHandleW(nullptr);
  return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(m_nIDTemplate), m_hWndOwner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    // Set before Dispatch, because OnInitDialog already works on m_hWnd.
    dialog->m_hWnd = hWnd;
  }
  auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is stored yet.
  if (!dialog) return FALSE;
  const INT_PTR result = dialog->Dispatch(message, wParam, lParam);
  // This is the last message a window gets, so the links between window and object are cut here,
  // after the handlers have seen it.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
    dialog->m_hWnd = nullptr;
  }
  return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      RouteCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
      // F1 anywhere in the dialog becomes the help command.
      ::SendMessageW(m_hWnd, WM_COMMAND, ID_HELP, 0);
      return TRUE;
    default: {
      INT_PTR result = FALSE;
      return OnMessage(message, wParam, lParam, &result) ? result : FALSE;
    }
  }
}

void CDialog::RouteCommand(UINT nID, UINT nNotifyCode) {
  if (nID == IDOK) {
    OnOK();
  } else if (nID == IDCANCEL) {
    OnCancel();
  } else if (!OnCommand(nID, nNotifyCode)) {
    if (CWinApp* app = TheApp()) app->OnCmdMsg(nID, *this);
  }
}

bool CDialog::OnInitDialog() {
  CenterWindow();
  return true;
}

void CDialog::OnOK() {
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(UINT /*nID*/, UINT /*nNotifyCode*/) {
  return false;
}

bool CDialog::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                        INT_PTR* /*pResult*/) {
  return false;
}

void CDialog::EndDialog(int nResult) {
  ::EndDialog(m_hWnd, nResult);
}

void CDialog::CenterWindow() {
  RECT area;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimised owner offers no useful place, so the monitor's work area is used
  // instead. With an owner from 100 to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 =
  // 350.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zarvel::ui
