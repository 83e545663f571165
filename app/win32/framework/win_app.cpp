/*
 * Keeps the one application object and runs it. The constructor registers the object in s_pApp, so
 * it must exist before RunTheApp, which otherwise returns -1. RunTheApp fills in the name and help
 * path before InitInstance, so both are ready while its dialog runs; OnCmdMsg later uses that path
 * to answer the help command.
 */
#include "win_app.h"

#include <shellapi.h>

#include <vector>

#include "dialog.h"
#include "module_names.h"

namespace zarvel::ui {

CWinApp* CWinApp::s_pApp = nullptr;

CWinApp::CWinApp() {
  s_pApp = this;
}

CWinApp::~CWinApp() {
  if (s_pApp == this) s_pApp = nullptr;
}

bool CWinApp::InitInstance() {
  return true;
}

int CWinApp::ExitInstance() {
  return 0;
}

bool CWinApp::OnCmdMsg(UINT nID, const CDialog& active) {
  if (nID != ID_HELP) return false;
  OnHelp(active);
  return true;
}

void CWinApp::OnHelp(const CDialog& active) {
  if (m_strHelpFilePath.empty()) return;
  const DWORD attributes = ::GetFileAttributesW(m_strHelpFilePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  ::ShellExecuteW(active.GetSafeHwnd(), L"open", m_strHelpFilePath.c_str(), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

CWinApp* TheApp() {
  return CWinApp::s_pApp;
}

namespace {

std::wstring ModulePath(HINSTANCE hInstance) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(hInstance, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 260 to 520 and so on, until it fits.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

int RunTheApp(HINSTANCE hInstance) {
  CWinApp* app = TheApp();
  if (!app) return -1;
  app->m_hInstance = hInstance;
  const std::wstring modulePath = ModulePath(hInstance);
  app->m_strAppName = AppNameFromModulePath(modulePath);
  if (!app->m_strHelpFileName.empty()) {
    app->m_strHelpFilePath = HelpPathFromModulePath(modulePath, app->m_strHelpFileName);
  }
  app->InitInstance();
  return app->ExitInstance();
}

}  // namespace zarvel::ui
