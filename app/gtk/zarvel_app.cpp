#include "zarvel_app.h"

#include <wx/stdpaths.h>

#include "gtk_view.h"
#include "zarvel_gtk_dlg.h"

namespace zarvel {

// No command line of the program's own: the base class's parsing is left out.
bool CZarvelApp::OnInit() {
  return true;
}

int CZarvelApp::OnRun() {
  CZarvelGtkDlg dlg(nullptr, AppTitleFromExecutable(wxStandardPaths::Get().GetExecutablePath()));
  SetTopWindow(&dlg);
  dlg.ShowModal();
  SetTopWindow(nullptr);
  return 0;
}

}  // namespace zarvel

wxIMPLEMENT_APP(zarvel::CZarvelApp);
