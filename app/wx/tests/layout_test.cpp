// The main dialog as the template describes it, fitted to its texts in the
// font GTK uses: controls, places, texts, tab order and the state at start-up.
#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include "cjk_font.h"

#include "dialog_template.h"
#include "main_dialog_fixture.h"
#include "resource.h"
#include "template_fit_check.h"
#include "zarvel_texts.h"

namespace zarvel::test {
namespace {

using LayoutTest = MainDialogTest;

TEST_F(LayoutTest, FollowsItsTemplateWithEveryTextWhole) {
  ExpectFitsItsTemplate(*m_pDlg, kMainDialogSize, kMainDialogControls);
  // The whole list is compared, so a failure prints the messages. It covers everything since
  // recording began, including criticals logged by tests that ran earlier.
  EXPECT_EQ(GtkCriticals(), std::vector<std::string>{});
}

// The layout check reads its expectations from the same table the dialog is built from, so the
// texts are written out again here.
TEST_F(LayoutTest, TemplateHoldsTheProgramsIdsAndTexts) {
  // Spot checks against the constants, so that a slip in the table shows.
  EXPECT_EQ(m_pDlg->FindWindow(IDC_BROWSE)->GetLabel(), wxString::FromUTF8("浏览……"));
  EXPECT_EQ(m_pDlg->FindWindow(IDC_CONVERT)->GetLabel(), wxString::FromUTF8("执行转换"));
  EXPECT_EQ(Box(IDC_DELETE_TEMP).GetLabel(), wxString::FromUTF8("删除临时文件"));
  EXPECT_EQ(Box(IDC_DELETE_TOOL).GetLabel(), wxString::FromUTF8("删除刀具参数"));
}

// The families (in every language the font names them) of the font GTK
// draws the first `glyph` of `widget`'s text in.
std::vector<std::string> FontDrawing(GtkWidget* widget, const std::string& text,
                                     const std::string& glyph) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
  const int at = static_cast<int>(text.find(glyph));
  std::vector<std::string> families;
  PangoLayoutIter* runs = pango_layout_get_iter(layout);
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs);
    if (run == nullptr || at < run->item->offset || at >= run->item->offset + run->item->length) {
      continue;
    }
    FcPattern* font = pango_fc_font_get_pattern(PANGO_FC_FONT(run->item->analysis.font));
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      families.emplace_back(reinterpret_cast<const char*>(family));
    }
  } while (families.empty() && pango_layout_iter_next_run(runs));
  pango_layout_iter_free(runs);
  g_object_unref(layout);
  return families;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// 删 is drawn in the CJK font that draws it whole, in both boxes' labels;
// the Latin letters of a label keep the system's font.
TEST_F(LayoutTest, ChineseIsDrawnInTheFontThatDrawsItWhole) {
  for (int id : {IDC_DELETE_TEMP, IDC_DELETE_TOOL}) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(Box(id).GetHandle()));
    ASSERT_TRUE(GTK_IS_LABEL(label)) << id;
    const std::string text = gtk_label_get_text(GTK_LABEL(label));
    const std::vector<std::string> families = FontDrawing(label, text, "删");
    EXPECT_TRUE(Holds(families, kCjkFont)) << text << ": " << testing::PrintToString(families);
  }
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(Box(IDC_DELETE_TEMP).GetHandle()));
  const std::vector<std::string> latin = FontDrawing(label, "Zarvel", "Z");
  EXPECT_FALSE(latin.empty());
  EXPECT_FALSE(Holds(latin, kCjkFont)) << testing::PrintToString(latin);
}

TEST_F(LayoutTest, FrameIsTheTemplates) {
  EXPECT_EQ(m_pDlg->GetTitle(), "Zarvel");
  EXPECT_EQ(m_pDlg->GetId(), IDD_ZARVEL_DIALOG);
  EXPECT_EQ(m_pDlg->GetFont().GetPointSize(), 9);
  const long style = m_pDlg->GetWindowStyle();
  EXPECT_TRUE(style & wxCAPTION);
  EXPECT_TRUE(style & wxSYSTEM_MENU);
  EXPECT_TRUE(style & wxCLOSE_BOX);
  // The three flags are tested as one mask; a single one of them being set fails the check.
  EXPECT_FALSE(style & (wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER));
  EXPECT_EQ(m_pDlg->GetIcons().GetIconCount(), 2u);
}

TEST_F(LayoutTest, StartsEmptyWithBothBoxesCheckedAndTheFocusOnBrowse) {
  for (int id : {IDC_PATH, IDC_TEMP_PATH, IDC_TOOL_PARAM, IDC_SAFE_HEIGHT, IDC_LIFT_COUNT}) {
    EXPECT_EQ(FieldText(id), "") << id;
    EXPECT_FALSE(Field(id).IsEditable()) << id;  // shown, never typed into
  }
  EXPECT_TRUE(Box(IDC_DELETE_TEMP).GetValue());
  EXPECT_TRUE(Box(IDC_DELETE_TOOL).GetValue());
  ASSERT_TRUE(WaitFor([] { return wxWindow::FindFocus() != nullptr; }));
  EXPECT_EQ(wxWindow::FindFocus()->GetId(), IDC_BROWSE);
  EXPECT_EQ(m_pDlg->GetDefaultItem(), nullptr);
}

TEST_F(LayoutTest, TabWalksTheControlsInTemplateOrder) {
  // Simulated keys go to whichever window has the keyboard, so the dialog must be active before
  // the first Tab.
  ASSERT_TRUE(WaitFor([this] { return m_pDlg->IsActive() && wxWindow::FindFocus(); }));
  std::vector<int> visited{wxWindow::FindFocus()->GetId()};
  wxUIActionSimulator user;
  // The dialog has nine tab stops, so nine steps from Browse lead back to it and the list ends
  // with ten entries, Browse at both ends.
  for (int step = 0; step < 9; ++step) {
    wxWindow* before = wxWindow::FindFocus();
    user.Char(WXK_TAB);
    // Each move is awaited before the next key; otherwise a control could be recorded twice or
    // skipped.
    ASSERT_TRUE(WaitFor([before] { return wxWindow::FindFocus() != before; })) << step;
    visited.push_back(wxWindow::FindFocus()->GetId());
  }
  EXPECT_EQ(visited, (std::vector<int>{IDC_BROWSE, IDC_PATH, IDC_TEMP_PATH, IDC_TOOL_PARAM,
                                       IDC_SAFE_HEIGHT, IDC_LIFT_COUNT, IDC_DELETE_TEMP,
                                       IDC_DELETE_TOOL, IDC_CONVERT, IDC_BROWSE}));
}

}  // namespace
}  // namespace zarvel::test
