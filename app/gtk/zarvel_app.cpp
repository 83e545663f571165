#include "zarvel_app.h"

#include <string>
#include <vector>

#include <wx/filename.h>

#include "stop_icon.h"
#include "system_language.h"
#include "zarvel_gtk_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {

// The command line names the programs to open (a file manager passes one);
// there are no options, so the base class's parsing is left out.
bool CZarvelApp::OnInit() {
  UseSystemLanguage();
  ShowStopIconInErrorBoxes();
  return true;
}

int CZarvelApp::OnRun() {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    wxFileName name(argv[i]);
    name.MakeAbsolute();
    files.push_back(name.GetFullPath().utf8_string());
  }
  CZarvelGtkDlg dlg(nullptr, wxString::FromUTF8(texts::kDialogTitle));
  SetTopWindow(&dlg);
  // Once the dialog is on screen, so that its messages have their owner.
  if (!files.empty()) dlg.CallAfter([&dlg, files] { dlg.OpenFiles(files); });
  dlg.ShowModal();
  SetTopWindow(nullptr);
  return 0;
}

}  // namespace zarvel

wxIMPLEMENT_APP(zarvel::CZarvelApp);
