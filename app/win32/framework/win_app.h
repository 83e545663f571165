#pragma once

// The application object of our small Win32 layer: one object, constructed
// at static initialisation, to which WinMain hands control.

#include <windows.h>

#include <string>

namespace zarvel::ui {

class CDialog;

// The help command (F1) that the dialog sends to the application.
inline constexpr UINT ID_HELP = 0xE146;

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs the application. There is no message loop of the layer's own: the
  // application lives as long as InitInstance runs its modal dialog.
  virtual bool InitInstance();
  virtual int ExitInstance();

  // A command that no dialog handled; true when the application took it.
  virtual bool OnCmdMsg(UINT nID, const CDialog& active);
  // Opens the help file with the program Windows opens its kind of file
  // with; does nothing when there is none.
  void OnHelp(const CDialog& active);

  HINSTANCE m_hInstance = nullptr;
  // The executable's file name without its extension.
  std::wstring m_strAppName;
  // The name of the help file beside the executable, set by the
  // application's constructor; none when empty.
  std::wstring m_strHelpFileName;
  // Its full path, beside the executable.
  std::wstring m_strHelpFilePath;

 private:
  friend CWinApp* TheApp();
  friend int RunTheApp(HINSTANCE hInstance);
  static CWinApp* s_pApp;
};

CWinApp* TheApp();

// What WinMain does: names the application after its executable, then runs
// InitInstance and ExitInstance.
int RunTheApp(HINSTANCE hInstance);

}  // namespace zarvel::ui
