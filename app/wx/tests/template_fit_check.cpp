/*
 * Compares a dialog already on screen with the template it was built from, reading sizes back from
 * wxWidgets and GTK and reporting differences as gtest failures. ExpectFitsItsTemplate runs Settle
 * before it reads a size, pairs the dialog's children with the template entries by index, then
 * checks every control by itself and every pair of controls once. Template numbers are dialog
 * units: the size checks convert them to pixels through the dialog itself, while the pairwise
 * check compares just the signs of differences and needs no conversion.
 */
#include "template_fit_check.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gtk_test_support.h"

namespace zarvel::test {
namespace {

// Plain and default push buttons share one class, as do the two kinds of label, so the class check
// cannot tell them apart.
const char* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      return "wxButton";
    case ControlKind::kLabel:
    case ControlKind::kLabelNoPrefix:
      return "wxStaticText";
    case ControlKind::kEdit:
      return "wxTextCtrl";
    case ControlKind::kCheckBox:
      return "wxCheckBox";
    case ControlKind::kIcon:
      return "wxStaticBitmap";
  }
  return "";
}

// Each comparison counts as 0 or 1: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

// The four edges of a rectangle: left, right, top, bottom.
std::array<int, 4> Edges(int x, int y, int cx, int cy) {
  // The right and bottom edges are exclusive: x 10 with cx 20 gives 30, the first position past
  // the control.
  return {x, x + cx, y, y + cy};
}

// The GTK label that shows a control's text.
GtkWidget* TextWidget(wxWindow& window) {
  GtkWidget* widget = window.GetHandle();
  if (GTK_IS_LABEL(widget)) return widget;
  // A button or check box is a GTK bin with the label as its child. One level is searched;
  // otherwise the result is null, which ExpectTextWhole reports.
  GtkWidget* child = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  return child && GTK_IS_LABEL(child) ? child : nullptr;
}

bool HasText(ControlKind kind) {
  return kind != ControlKind::kEdit && kind != ControlKind::kIcon;
}

void ExpectTextWhole(wxWindow& window) {
  GtkWidget* label = TextWidget(window);
  ASSERT_TRUE(label);
  // Before its first layout a GTK widget reports a width of 1, so measuring earlier would compare
  // against a size that means nothing.
  ASSERT_TRUE(WaitFor([label] { return gtk_widget_get_allocated_width(label) > 1; }));
  GtkRequisition minimum{};
  gtk_widget_get_preferred_size(label, &minimum, nullptr);
  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(label)), &textWidth, &textHeight);
  // The & that marks a mnemonic is not drawn, so it must not count towards the width.
  const wxSize extent = window.GetTextExtent(wxControl::RemoveMnemonics(window.GetLabel()));
  EXPECT_GT(textWidth, 0);
  EXPECT_GE(gtk_widget_get_allocated_width(label), std::max({minimum.width, textWidth, extent.x}));
  EXPECT_GE(gtk_widget_get_allocated_height(label),
            std::max({minimum.height, textHeight, extent.y}));
  EXPECT_LE(extent.x, window.GetSize().x);
  EXPECT_LE(extent.y, window.GetSize().y);
  // The whole control: GTK complains and clips when it gets less.
  GtkRequisition whole{};
  gtk_widget_get_preferred_size(window.GetHandle(), &whole, nullptr);
  EXPECT_GE(window.GetSize().x, whole.width);
  // A button's height is not held against GTK's minimum here; ExpectControlFits still holds it to
  // the template's height.
  if (!wxDynamicCast(&window, wxButton)) {
    EXPECT_GE(window.GetSize().y, whole.height);
  }
}

// The control `window` of `control` at least as large as its template
// says and inside the client area `client`; an icon square.
void ExpectControlFits(wxDialog& dialog, const ControlTemplate& control, wxWindow& window,
                       const wxSize& client) {
  EXPECT_EQ(wxString(window.GetClassInfo()->GetClassName()), ClassOf(control.kind));
  // wxWidgets replaces the ID -1 with one of its own choosing, so there is no fixed number to
  // compare.
  if (control.id != -1) {
    EXPECT_EQ(window.GetId(), control.id);
  }
  if (HasText(control.kind)) {
    EXPECT_EQ(window.GetLabel(), wxString::FromUTF8(control.text));
    ExpectTextWhole(window);
  }
  const wxRect rect = window.GetRect();
  const wxSize least = dialog.ConvertDialogToPixels(wxSize(control.cx, control.cy));
  const wxSize oneUnit = dialog.ConvertDialogToPixels(wxSize(1, 1));
  // A label may give up one unit to a control it overlaps in the template.
  EXPECT_GE(rect.width, least.x - oneUnit.x);
  EXPECT_GE(rect.height, least.y);
  // GetRight() is the last pixel inside the rectangle. With x 0 and width 150 it is 149, and
  // adding 1 lets the control fill a client area of 150.
  EXPECT_LE(rect.GetRight() + 1, client.x);
  EXPECT_LE(rect.GetBottom() + 1, client.y);
  if (control.kind == ControlKind::kIcon) {
    EXPECT_EQ(rect.width, rect.height);
    EXPECT_GE(rect.width, std::max(least.x, least.y));
    // In pixels of the screen: twice as many at GDK_SCALE=2.
    const double scale = window.GetContentScaleFactor();
    EXPECT_EQ(wxStaticCast(&window, wxStaticBitmap)->GetBitmap().GetSize(),
              wxSize(rect.width * scale, rect.height * scale));
  }
}

// Two controls: their edges in the same order as in the template, and no
// overlap.
void ExpectPlacedAsInTemplate(const ControlTemplate& control, const wxRect& rect,
                              const ControlTemplate& other, const wxRect& otherRect) {
  const auto units = Edges(control.x, control.y, control.cx, control.cy);
  const auto otherUnits = Edges(other.x, other.y, other.cx, other.cy);
  const auto pixels = Edges(rect.x, rect.y, rect.width, rect.height);
  const auto otherPixels = Edges(otherRect.x, otherRect.y, otherRect.width, otherRect.height);
  for (int edge = 0; edge < 4; ++edge) {
    // Left edges at units 10 and 10 give 0, so the pixels must be equal too; 10 and 40 give -1,
    // which holds for whatever distance in pixels as long as the order stays.
    EXPECT_EQ(Sign(units[edge] - otherUnits[edge]), Sign(pixels[edge] - otherPixels[edge]))
        << "edge " << edge;
  }
  // The comparisons are strict, so controls that merely touch pass: one ending at 60 and one
  // beginning at 60 share no pixel.
  const bool overlap =
      rect.x < otherRect.x + otherRect.width && otherRect.x < rect.x + rect.width &&
      rect.y < otherRect.y + otherRect.height && otherRect.y < rect.y + rect.height;
  EXPECT_FALSE(overlap);
}

}  // namespace

void ExpectFitsItsTemplate(wxDialog& dialog, DialogSize size,
                           const std::vector<ControlTemplate>& controls) {
  Settle();
  std::vector<wxWindow*> windows(dialog.GetChildren().begin(), dialog.GetChildren().end());
  // This ends the check on a mismatch, because the loops below index both vectors with the same
  // number.
  ASSERT_EQ(windows.size(), controls.size());
  const wxSize client = dialog.GetClientSize();
  EXPECT_GE(client.x, dialog.ConvertDialogToPixels(wxSize(size.cx, size.cy)).x);
  EXPECT_GE(client.y, dialog.ConvertDialogToPixels(wxSize(size.cx, size.cy)).y);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(wxString::FromUTF8(controls[i].text) + " #" + std::to_string(i));
    ExpectControlFits(dialog, controls[i], *windows[i], client);
    // Starting at i + 1 visits a pair once, which is enough since swapping the two flips both
    // signs: 4 controls make 6 pairs.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      SCOPED_TRACE(wxString::FromUTF8(controls[j].text) + " #" + std::to_string(j));
      ExpectPlacedAsInTemplate(controls[i], windows[i]->GetRect(), controls[j],
                               windows[j]->GetRect());
    }
  }
}

}  // namespace zarvel::test
