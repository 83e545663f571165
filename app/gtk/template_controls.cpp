/*
 * Builds wxWidgets controls from template entries measured in dialog units. ApplyTemplateFrame
 * must run before any control is created, since the dialog's font decides how many pixels a unit
 * takes. The returned control belongs to the dialog, which deletes it with itself.
 */
#include "template_controls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app_icon.h"

namespace zarvel {

void ApplyTemplateFrame(wxWindow& dialog, DialogSize size) {
  dialog.SetFont(wxFont(wxFontInfo(kDialogFontPoints)));
  dialog.SetClientSize(dialog.ConvertDialogToPixels(wxSize(size.cx, size.cy)));
}

wxWindow* CreateTemplateControl(wxWindow& dialog, const ControlTemplate& control) {
  const wxPoint pos = dialog.ConvertDialogToPixels(wxPoint(control.x, control.y));
  const wxSize size = dialog.ConvertDialogToPixels(wxSize(control.cx, control.cy));
  const wxString text = wxString::FromUTF8(control.text);
  switch (control.kind) {
    case ControlKind::kPushButton:
      return new wxButton(&dialog, control.id, text, pos, size);
    case ControlKind::kDefPushButton: {
      auto* button = new wxButton(&dialog, control.id, text, pos, size);
      button->SetDefault();
      return button;
    }
    case ControlKind::kLabel:
      // Without this style a later change of the label would resize the control to its text.
      return new wxStaticText(&dialog, control.id, text, pos, size, wxST_NO_AUTORESIZE);
    case ControlKind::kLabelNoPrefix: {
      // The constructor would read an & as a mnemonic mark; SetLabelText shows it as written.
      auto* label =
          new wxStaticText(&dialog, control.id, wxEmptyString, pos, size, wxST_NO_AUTORESIZE);
      label->SetLabelText(text);
      return label;
    }
    case ControlKind::kEdit:
      return new wxTextCtrl(&dialog, control.id, text, pos, size);
    case ControlKind::kCheckBox:
      return new wxCheckBox(&dialog, control.id, text, pos, size);
    case ControlKind::kIcon:
      // The bitmap is requested by its height in pixels, after the unit conversion.
      return new wxStaticBitmap(&dialog, control.id, AppIconBitmap(size.GetHeight()), pos, size);
  }
  return nullptr;
}

}  // namespace zarvel
