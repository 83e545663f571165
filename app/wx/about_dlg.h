#pragma once

#include <wx/dialog.h>

namespace zarvel {

// The About box: icon, version and an OK button. OK, Esc and the close box
// end it.
class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

}  // namespace zarvel
