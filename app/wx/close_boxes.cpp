#include "close_boxes.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>

namespace zarvel {

void COpenBoxes::CloseAll() {
  const std::vector<wxDialog*> open = m_open;  // EndModal may reach Exit
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    wxDialog* box = *it;
    if (box != wxTheApp->GetTopWindow() && box->IsModal()) box->EndModal(wxID_CANCEL);
  }
}

// The file chooser is entered twice, as a file dialog and as a dialog.
int COpenBoxes::Enter(wxDialog* dialog) {
  if (std::find(m_open.begin(), m_open.end(), dialog) == m_open.end()) m_open.push_back(dialog);
  return wxID_NONE;  // the box opens as usual
}

void COpenBoxes::Exit(wxDialog* dialog) {
  m_open.erase(std::remove(m_open.begin(), m_open.end(), dialog), m_open.end());
}

}  // namespace zarvel
