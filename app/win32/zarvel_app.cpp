#include "zarvel_app.h"

#include <commctrl.h>

#include "zarvel_win32_dlg.h"

namespace zarvel::ui {

// The one application object.
CZarvelApp theApp;

// F1 opens the operator guide that comes beside Zarvel.exe.
CZarvelApp::CZarvelApp() {
  m_strHelpFileName = L"使用说明.txt";
}

bool CZarvelApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);

  CWinApp::InitInstance();
  // The dialogs hold no ActiveX control, so there is no control container
  // to enable.

  CZarvelWin32Dlg dlg;
  dlg.DoModal();
  // No message loop of our own: the application ends with its dialog.
  return false;
}

}  // namespace zarvel::ui
