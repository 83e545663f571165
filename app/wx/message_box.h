#pragma once

#include <wx/msgdlg.h>  // wxGenericMessageDialog on every port

namespace zarvel {

// The dialog's message boxes: wxWidgets' own box, so that an error box
// (wxICON_ERROR) shows the stop icon and a warning box (wxICON_WARNING) the
// warning icon of wxArtProvider (on GTK, the icon theme's "dialog-error" and
// "dialog-warning") to the left of its text, as the Windows program's boxes
// do; GTK 3's own message box shows none. wxDIALOG_NO_PARENT in `style`
// keeps the box from being given the active window as its owner.
class CMessageBox : public wxGenericMessageDialog {
 public:
  CMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, long style);

  int ShowModal() override;
};

// Shows a box with an OK button and waits until it is closed.
void ShowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, long style);

}  // namespace zarvel
