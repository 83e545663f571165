#include "zarvel_app.h"

#include <commctrl.h>

#include "zarvel_win32_dlg.h"

namespace zarvel::ui {

// The one application object.
CZarvelApp theApp;

BOOL CZarvelApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);

  CWinApp::InitInstance();
  // The dialogs hold no ActiveX control, so there is no control container
  // to enable.

  CZarvelWin32Dlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // No message loop of our own: the application ends with its dialog.
  return FALSE;
}

}  // namespace zarvel::ui
