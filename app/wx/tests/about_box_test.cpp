// The About command on the dialog's context menu and the About box.
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "about_dlg.h"
#include "dialog_template.h"
#include "main_dialog_fixture.h"
#include "resource.h"
#include "template_fit_check.h"
#include "zarvel_texts.h"

namespace zarvel::test {
namespace {

TEST(AboutMenuTest, HoldsTheAboutItem) {
  std::unique_ptr<wxMenu> menu = CreateAboutMenu(texts::kAboutMenuItem);
  ASSERT_TRUE(menu);
  // The checks before the item is used are fatal ones, because the lines below dereference what
  // they find.
  ASSERT_EQ(menu->GetMenuItemCount(), 1u);
  const wxMenuItem* item = menu->FindItemByPosition(0);
  EXPECT_EQ(item->GetId(), IDM_ABOUTBOX);
  // GetItemLabel keeps the mnemonic mark, so the "&A" is compared as well.
  EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8("关于 Zarvel(&A)..."));
}

// No text gives a null pointer, not a menu without items, so callers have to test the result.
TEST(AboutMenuTest, EmptyTextMakesNoMenu) {
  EXPECT_FALSE(CreateAboutMenu(""));
}

using AboutCommandTest = MainDialogTest;

TEST_F(AboutCommandTest, OpensTheAboutBoxOverTheDialogAndLeavesItAsItWas) {
  const std::string path = CopyOfSample("part.nc");
  Browse(path);
  // The box starts out checked, so clearing it lets the check below tell a kept state from one
  // that was reset.
  Box(IDC_DELETE_TOOL).SetValue(false);

  // The command goes straight to the dialog's handler, without the menu being opened.
  wxCommandEvent about(wxEVT_MENU, IDM_ABOUTBOX);
  m_pDlg->GetEventHandler()->ProcessEvent(about);

  // The first entry is the file dialog from Browse, the second the About box.
  ASSERT_EQ(m_modal.shown.size(), 2u);
  EXPECT_EQ(m_modal.shown[1].kind, ShownDialog::kAboutBox);
  EXPECT_EQ(m_modal.shown[1].title, wxString::FromUTF8("关于 Zarvel"));
  EXPECT_EQ(m_modal.shown[1].owner, m_pDlg);
  EXPECT_EQ(FieldText(IDC_PATH), path);
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "2");
  EXPECT_FALSE(Box(IDC_DELETE_TOOL).GetValue());
  EXPECT_TRUE(m_pDlg->IsShown());
}

// This fixture holds no CModalRecorder: while one lives it answers an About box before it appears,
// and the tests here need the real window.
class AboutBoxTest : public testing::Test {
 protected:
  AboutBoxTest() : m_owner(nullptr, "Zarvel"), m_about(&m_owner) { m_owner.Show(); }

  // The owner is declared first because the About box takes its address; it is also destroyed
  // last.
  CZarvelWxDlg m_owner;
  CAboutDlg m_about;
  wxUIActionSimulator m_user;
};

TEST_F(AboutBoxTest, FollowsItsTemplate) {
  EXPECT_EQ(m_about.GetTitle(), wxString::FromUTF8("关于 Zarvel"));
  EXPECT_EQ(m_about.GetId(), IDD_ABOUTBOX);
  // The list of criticals is shared by the whole test run, so only growth while this box is shown
  // counts against it.
  const std::size_t criticals = GtkCriticals().size();
  m_about.Show();
  ExpectFitsItsTemplate(m_about, kAboutBoxSize, kAboutBoxControls);
  m_about.Hide();
  EXPECT_EQ(GtkCriticals().size(), criticals);
  const wxWindowList& children = m_about.GetChildren();
  // Children are indexed in creation order, which is the order of the template's table, so moving
  // a row there changes the indexes used below.
  auto* icon = wxDynamicCast(children[0], wxStaticBitmap);
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->GetBitmap().IsOk());
  EXPECT_EQ(children[1]->GetLabel(), wxString::FromUTF8("Zarvel，2.0 版"));
  auto* ok = wxDynamicCast(children[3], wxButton);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->GetLabel(), wxString::FromUTF8("确定"));
  EXPECT_EQ(ok->GetId(), wxID_OK);
  EXPECT_EQ(m_about.GetDefaultItem(), ok);
  for (int line : {2, 4, 5}) {
    EXPECT_TRUE(wxDynamicCast(children[line], wxStaticText)) << line;
  }
}

TEST_F(AboutBoxTest, ClosesWithOkEnterEscAndTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // The same dialog object is run once for each case, so closing must leave it fit to be shown
  // again. The click is an event sent to the button, Enter and Esc are simulated key strokes.
  const Case cases[] = {
      {"OK clicked",
       [this] {
         wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
         m_about.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
       }},
      {"Enter", [this] { m_user.Char(WXK_RETURN); }},
      {"Esc", [this] { m_user.Char(WXK_ESCAPE); }},
      {"close box", [this] { m_about.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The return code itself is left open; what matters is that the dialog ended by itself and
    // RunModal did not have to end it.
    EXPECT_NE(RunModal(m_about, c.act), kStillOpen);
    EXPECT_FALSE(m_about.IsShown());
    EXPECT_TRUE(m_owner.IsShown());
  }
}

}  // namespace
}  // namespace zarvel::test
