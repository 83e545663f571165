#include "message_box.h"

namespace zarvel {

CMessageBox::CMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, long style)
    : wxGenericMessageDialog(owner, text, caption, style) {}

int CMessageBox::ShowModal() {
  if (!GetSizer()) {
    // wxWidgets' box asks its art provider for an icon whenever an icon
    // flag is set, wxICON_NONE too: it is made without that flag.
    const long style = GetMessageDialogStyle();
    SetMessageDialogStyle(style & ~wxICON_NONE);
    DoCreateMsgdialog();
    SetMessageDialogStyle(style);
    // The box's window is made with the default style; without an owner it
    // would be given one as it is shown.
    if (style & wxDIALOG_NO_PARENT) SetWindowStyleFlag(GetWindowStyleFlag() | wxDIALOG_NO_PARENT);
  }
  return wxDialog::ShowModal();
}

void ShowMessageBox(wxWindow* owner, const wxString& text, const wxString& caption, long style) {
  CMessageBox box(owner, text, caption, wxOK | style);
  box.ShowModal();
}

}  // namespace zarvel
