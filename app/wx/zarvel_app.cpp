#include "zarvel_app.h"

#include <csignal>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "stop_icon.h"
#include "system_language.h"
#include "zarvel_texts.h"
#include "zarvel_wx_dlg.h"

namespace zarvel {
namespace {

// The files named on the command line (a file manager passes one), as the
// bytes the system gave, made absolute. wxWidgets' own copy of the
// arguments is converted by the locale, which loses a Chinese name under C.
std::vector<std::string>& FileArguments() {
  static std::vector<std::string> files;
  return files;
}

std::string AbsolutePath(const char* path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.string();
}

}  // namespace

// There are no options, so the base class's parsing is left out.
bool CZarvelApp::OnInit() {
  // A file-size limit then fails a write like a full disk, with its message.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) SetSignalHandler(signal, &CZarvelApp::OnStopSignal);
  UseSystemLanguage();
  ShowBoxIcons();
  return true;
}

int CZarvelApp::OnRun() {
  if (m_nStopSignal) return 128 + m_nStopSignal;  // stopped before the dialog was made
  CZarvelWxDlg dlg(nullptr, wxString::FromUTF8(texts::kDialogTitle));
  SetTopWindow(&dlg);
  m_pDlg = &dlg;
  // Once the dialog is on screen, so that its messages have their owner.
  const std::vector<std::string> files = FileArguments();
  if (!files.empty()) dlg.CallAfter([&dlg, files] { dlg.OpenFiles(files); });
  dlg.ShowModal();
  dlg.OnDialogEnded();
  m_pDlg = nullptr;
  SetTopWindow(nullptr);
  // As a program a signal ended: 128 and its number.
  return m_nStopSignal ? 128 + m_nStopSignal : 0;
}

void CZarvelApp::OnStopSignal(int signal) {
  auto* app = static_cast<CZarvelApp*>(wxApp::GetInstance());
  if (!app || app->m_nStopSignal) return;
  app->m_nStopSignal = signal;
  if (app->m_pDlg) {
    app->m_pDlg->Stop();
  } else {
    app->ExitMainLoop();
  }
}

}  // namespace zarvel

wxIMPLEMENT_APP_NO_MAIN(zarvel::CZarvelApp);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) zarvel::FileArguments().push_back(zarvel::AbsolutePath(argv[i]));
  return wxEntry(argc, argv);
}
