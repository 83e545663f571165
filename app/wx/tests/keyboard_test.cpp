// The keyboard on the modal main dialog, typed through the X server: Esc and
// the close box end it, Enter in a field or on a check box does nothing, the
// fields refuse cut and paste but give their text to the clipboard,
// Enter and Space on a push button click it, Shift+F10 opens the context
// menu.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gtk_test_support.h"
#include "resource.h"
#include "zarvel_texts.h"
#include "zarvel_wx_dlg.h"

namespace zarvel::test {
namespace {

class KeyboardTest : public testing::Test {
 protected:
  KeyboardTest() : m_dlg(nullptr, "Zarvel") {}

  wxTextCtrl& Field(int id) { return *wxStaticCast(m_dlg.FindWindow(id), wxTextCtrl); }
  wxCheckBox& Box(int id) { return *wxStaticCast(m_dlg.FindWindow(id), wxCheckBox); }
  // Presses `key` with `modifiers` until `done` holds, three times at most:
  // a key with a modifier simulated on the X server is now and then lost.
  bool PressUntil(int key, int modifiers, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      m_user.Char(key, modifiers);
      if (WaitFor(done)) return true;
    }
    return false;
  }
  bool SelectionIs(int id, long from, long to) {
    long a = -1, b = -1;
    Field(id).GetSelection(&a, &b);
    return a == from && b == to;
  }
  static void SetClipboardText(const wxString& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
  }
  static wxString ClipboardText() {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return "(the clipboard does not open)";
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return got ? data.GetText() : wxString("(no text on the clipboard)");
  }
  // Moves the focus to `id` and waits until it is there.
  void FocusOn(int id) {
    m_dlg.FindWindow(id)->SetFocus();
    ASSERT_TRUE(
        WaitFor([id] { return wxWindow::FindFocus() && wxWindow::FindFocus()->GetId() == id; }));
  }

  CZarvelWxDlg m_dlg;
  wxUIActionSimulator m_user;
};

TEST_F(KeyboardTest, EscEndsTheDialog) {
  EXPECT_EQ(RunModal(m_dlg, [this] { m_user.Char(WXK_ESCAPE); }), wxID_CANCEL);
}

TEST_F(KeyboardTest, CloseBoxEndsTheDialog) {
  EXPECT_EQ(RunModal(m_dlg, [this] { m_dlg.Close(); }), wxID_CANCEL);
}

TEST_F(KeyboardTest, EnterInAnEditFieldDoesNothing) {
  for (int id : {IDC_PATH, IDC_SAFE_HEIGHT, IDC_LIFT_COUNT}) {
    SCOPED_TRACE(id);
    CModalRecorder modal;
    int result = RunModal(m_dlg, [&] {
      Field(id).ChangeValue("12345");
      FocusOn(id);
      m_user.Char(WXK_HOME);
      EXPECT_TRUE(WaitFor([&] { return SelectionIs(id, 0, 0); }));
      m_user.Char(WXK_RETURN);
      m_user.Char(WXK_END, wxMOD_SHIFT);  // selects once Enter has been handled
      EXPECT_TRUE(WaitFor([&] { return SelectionIs(id, 0, 5); }));
      EXPECT_TRUE(m_dlg.IsModal());
      Field(id).ChangeValue("");
      m_user.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(modal.shown.empty());
  }
}

// The fields show what the dialog holds: cut and paste leave their texts as
// they are, and the texts can still be selected and copied.
TEST_F(KeyboardTest, TheFieldsCannotBeTypedIntoButTheirTextCanBeCopied) {
  const wxString shown = wxString::FromUTF8("D:\\数控\\零件.nc");
  for (int id : {IDC_PATH, IDC_TEMP_PATH, IDC_TOOL_PARAM, IDC_SAFE_HEIGHT, IDC_LIFT_COUNT}) {
    SCOPED_TRACE(id);
    RunModal(m_dlg, [&] {
      SetClipboardText("pasted");
      Field(id).ChangeValue(shown);
      FocusOn(id);
      // What the field's menu and its keys do (the end-to-end drive types
      // into a field through the X server).
      Field(id).Paste();
      Field(id).Cut();
      Settle();
      EXPECT_EQ(Field(id).GetValue(), shown);
      EXPECT_FALSE(Field(id).IsEditable());
      Field(id).SelectAll();
      Field(id).Copy();
      EXPECT_TRUE(WaitFor([&] { return ClipboardText() == shown; })) << ClipboardText();
      Field(id).ChangeValue("");
      m_user.Char(WXK_ESCAPE);
    });
  }
}

TEST_F(KeyboardTest, EnterOnACheckBoxNeitherTogglesItNorEndsTheDialog) {
  for (int id : {IDC_DELETE_TEMP, IDC_DELETE_TOOL}) {
    SCOPED_TRACE(id);
    int result = RunModal(m_dlg, [&] {
      FocusOn(id);
      ASSERT_TRUE(Box(id).GetValue());
      m_user.Char(WXK_RETURN);
      m_user.Char(' ');  // toggles the box once Enter has been handled
      EXPECT_TRUE(WaitFor([&] { return !Box(id).GetValue(); }));
      EXPECT_TRUE(m_dlg.IsModal());
      Box(id).SetValue(true);
      m_user.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
  }
}

TEST_F(KeyboardTest, EnterAndSpaceOnAPushButtonClickIt) {
  for (int key : {static_cast<int>(WXK_RETURN), static_cast<int>(' ')}) {
    SCOPED_TRACE(key);
    CModalRecorder modal;
    RunModal(m_dlg, [&] {
      FocusOn(IDC_CONVERT);
      m_user.Char(key);
      EXPECT_TRUE(WaitFor([&] { return !modal.shown.empty(); }));
      m_user.Char(WXK_ESCAPE);
    });
    ASSERT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(modal.shown[0].message, wxString::FromUTF8(texts::kChooseFile));
  }
}

TEST_F(KeyboardTest, TheFocusStartsOnBrowse) {
  CModalRecorder modal;  // cancels the file choice
  RunModal(m_dlg, [&] {
    m_user.Char(' ');
    EXPECT_TRUE(WaitFor([&] { return !modal.shown.empty(); }));
    m_user.Char(WXK_ESCAPE);
  });
  ASSERT_EQ(modal.shown.size(), 1u);
  EXPECT_EQ(modal.shown[0].kind, ShownDialog::kFileDialog);
}

TEST_F(KeyboardTest, ShiftF10OpensTheContextMenuWithTheAboutItem) {
  CModalRecorder modal;  // answers the About box
  RunModal(m_dlg, [&] {
    m_user.Char(WXK_F10, wxMOD_SHIFT);
    m_user.Char(WXK_DOWN);
    m_user.Char(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !modal.shown.empty(); }));
    m_user.Char(WXK_ESCAPE);
  });
  ASSERT_EQ(modal.shown.size(), 1u);
  EXPECT_EQ(modal.shown[0].kind, ShownDialog::kAboutBox);
  EXPECT_EQ(modal.shown[0].owner, &m_dlg);
}

}  // namespace
}  // namespace zarvel::test
