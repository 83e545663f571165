#include "template_controls.h"

#include <gtk/gtk.h>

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
      return new wxTextCtrl(&dialog, control.id, text);
    case ControlKind::kCheckBox:
      return new wxCheckBox(&dialog, control.id, text);
    case ControlKind::kIcon:
      return new wxStaticBitmap(&dialog, control.id, wxNullBitmap);
  }
  return nullptr;
}

}  // namespace

wxSize TextControlMinimum(wxWindow& control) {
  const bool isButton = wxDynamicCast(&control, wxButton) != nullptr;
  if (!isButton && !wxDynamicCast(&control, wxStaticText) && !wxDynamicCast(&control, wxCheckBox)) {
    return wxSize();
  }
  GtkWidget* widget = control.GetHandle();
  GtkRequisition minimum{};
  gtk_widget_get_preferred_size(widget, &minimum, nullptr);
  if (isButton) {
    // A push button's height: its text and its frame, not the theme's
    // least button height, which is taller than the templates' buttons.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    GtkRequisition text{};
    if (child) gtk_widget_get_preferred_size(child, &text, nullptr);
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder padding{};
    GtkBorder border{};
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    minimum.height = text.height + padding.top + padding.bottom + border.top + border.bottom;
  }
  return wxSize(minimum.width, minimum.height);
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
