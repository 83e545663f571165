#include "zarvel_app.h"

#include <csignal>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cjk_font.h"
#include "dialog_usage_words.h"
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

// Reads the command line: the files to browse into FileArguments(), or
// -h/--help and -V/--version answered on the terminal. Returns the exit
// status when the dialog is not to open, else -1.
int TakeArguments(int argc, char** argv) {
  bool filesOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (filesOnly || arg.size() < 2 || arg[0] != '-') {
      FileArguments().push_back(AbsolutePath(argv[i]));
    } else if (arg == "--") {
      filesOnly = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << DialogHelpText();
      return std::cout.flush() ? 0 : 1;
    } else if (arg == "-V" || arg == "--version") {
      std::cout << DialogVersionText(ZARVEL_VERSION);
      return std::cout.flush() ? 0 : 1;
    } else {
      std::cerr << DialogUnknownOption(arg);
      return 2;
    }
  }
  return -1;
}

}  // namespace

// main() has read the command line, so the base class's parsing is left out.
bool CZarvelApp::OnInit() {
  // A file-size limit then fails a write like a full disk, with its message.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) SetSignalHandler(signal, &CZarvelApp::OnStopSignal);
  m_openBoxes.Register();
  UseSystemLanguage();
  return true;
}

int CZarvelApp::OnExit() {
  m_openBoxes.Unregister();
  return wxApp::OnExit();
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
  app->m_openBoxes.CloseAll();
  if (app->m_pDlg) {
    app->m_pDlg->Stop();
  } else {
    app->ExitMainLoop();
  }
}

}  // namespace zarvel

wxIMPLEMENT_APP_NO_MAIN(zarvel::CZarvelApp);

int main(int argc, char** argv) {
  zarvel::StartDialogWords();
  if (const int status = zarvel::TakeArguments(argc, argv); status >= 0) return status;
  zarvel::PreferCjkFont();
  // The arguments are ours alone: the toolkit gets none of them.
  int programOnly = argc > 0 ? 1 : 0;
  return wxEntry(programOnly, argv);
}
