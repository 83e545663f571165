#include "template_controls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app_icon.h"
#include "template_layout.h"

namespace zarvel {
namespace {

wxWindow* CreateControl(wxWindow& dialog, const ControlTemplate& control) {
  const wxString text = wxString::FromUTF8(control.text);
  switch (control.kind) {
    case ControlKind::kPushButton:
      return new wxButton(&dialog, control.id, text);
    case ControlKind::kDefPushButton: {
      auto* button = new wxButton(&dialog, control.id, text);
      button->SetDefault();
      return button;
    }
    case ControlKind::kLabel:
      return new wxStaticText(&dialog, control.id, text, wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE);
    case ControlKind::kLabelNoPrefix: {
      auto* label = new wxStaticText(&dialog, control.id, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE);
      label->SetLabelText(text);
      return label;
    }
    case ControlKind::kEdit:
      // The fields show what the dialog holds: selectable and copyable,
      // never typed into.
      return new wxTextCtrl(&dialog, control.id, text, wxDefaultPosition, wxDefaultSize,
                            wxTE_READONLY);
    case ControlKind::kCheckBox:
      return new wxCheckBox(&dialog, control.id, text);
    case ControlKind::kIcon:
      return new wxStaticBitmap(&dialog, control.id, wxNullBitmap);
  }
  return nullptr;
}

// A push button's width for its whole text and its frame: the toolkit's
// own, without wxWidgets' least width for buttons.
int NaturalWidth(wxButton& button) {
  const long style = button.GetWindowStyleFlag();
  button.SetWindowStyleFlag(style | wxBU_EXACTFIT);
  button.InvalidateBestSize();
  const int width = button.GetBestSize().x;
  button.SetWindowStyleFlag(style);
  button.InvalidateBestSize();
  return width;
}

// The height of the frame the toolkit draws around a push button's text, its
// padding and border, in `parent`'s font: measured on a button of three
// lines, taller than the theme's least button height.
int ButtonFrameHeight(wxWindow& parent) {
  static const wxString kLine = "M";
  wxButton probe(&parent, wxID_ANY, kLine + "\n" + kLine + "\n" + kLine);
  const int lines = 3 * probe.GetTextExtent(kLine).y;
  return probe.GetBestSize().y - lines;
}

}  // namespace

wxSize TextControlMinimum(wxWindow& control) {
  if (auto* button = wxDynamicCast(&control, wxButton)) {
    // A push button's height: its text and its frame, not the theme's
    // least button height, which is taller than the templates' buttons.
    const wxSize text = button->GetTextExtent(wxControl::RemoveMnemonics(button->GetLabel()));
    return wxSize(NaturalWidth(*button), text.y + ButtonFrameHeight(*button->GetParent()));
  }
  if (wxDynamicCast(&control, wxStaticText) || wxDynamicCast(&control, wxCheckBox)) {
    // The toolkit's size for the whole text on one line; a label's text set
    // after it was made is not in the size wxWidgets keeps.
    control.InvalidateBestSize();
    return control.GetBestSize();
  }
  return wxSize();
}

void CreateTemplateDialog(wxWindow& dialog, DialogSize size,
                          const std::vector<ControlTemplate>& controls) {
  dialog.SetFont(wxFont(wxFontInfo(kDialogFontPoints)));
  std::vector<wxWindow*> windows;
  std::vector<wxSize> minimum;
  for (const ControlTemplate& control : controls) {
    windows.push_back(CreateControl(dialog, control));
    minimum.push_back(TextControlMinimum(*windows.back()));
  }
  const FittedLayout layout = FitTemplate(
      size, controls, minimum, [&](int x) { return dialog.ConvertDialogToPixels(wxPoint(x, 0)).x; },
      [&](int y) { return dialog.ConvertDialogToPixels(wxPoint(0, y)).y; });
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const wxRect& rect = layout.controls[i];
    if (auto* icon = wxDynamicCast(windows[i], wxStaticBitmap)) {
      // Drawn from its own pixels also where a pixel is two on screen.
      icon->SetBitmap(
          wxBitmapBundle::FromBitmaps(AppIconBitmap(rect.width), AppIconBitmap(2 * rect.width)));
    }
    windows[i]->SetSize(rect);
  }
  dialog.SetClientSize(layout.client);
}

}  // namespace zarvel
