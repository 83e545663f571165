// The browse and convert buttons of the GTK dialog, with real files: what
// the fields show and how each message reaches the user.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "main_dialog_fixture.h"
#include "outcome_words.h"
#include "resource.h"
#include "zarvel_texts.h"
#include "zarvel_wx_view.h"

namespace zarvel::test {
namespace {

using CommandsTest = MainDialogTest;

// The expected texts are UTF-8 byte strings, and comparing them with wxString needs an explicit
// conversion that does not depend on the locale.
wxString Utf8(const std::string& text) {
  return wxString::FromUTF8(text);
}

// A message box owned by the dialog, captioned with the application title,
// with an OK button and no icon.
void ExpectDialogMessage(const ShownDialog& shown, const wxDialog* owner, const std::string& text) {
  EXPECT_EQ(shown.kind, ShownDialog::kMessageBox);
  EXPECT_EQ(shown.message, Utf8(text));
  EXPECT_EQ(shown.title, kTestAppTitle);
  EXPECT_EQ(shown.owner, owner);
  // Single bits are tested, so further style flags do not fail the check.
  EXPECT_TRUE(shown.style & wxOK);
  EXPECT_TRUE(shown.style & wxICON_NONE);
}

TEST_F(CommandsTest, BrowseOffersNcFilesAndShowsTheAnalysis) {
  const std::string path = CopyOfSample("零件 1.nc");
  Browse(path);

  ASSERT_EQ(m_modal.shown.size(), 1u);
  const ShownDialog& chooser = m_modal.shown[0];
  EXPECT_EQ(chooser.kind, ShownDialog::kFileDialog);
  EXPECT_EQ(chooser.owner, m_pDlg);
  EXPECT_EQ(chooser.title, Utf8("打开"));  // in Chinese, as the dialog is, in every language
  EXPECT_EQ(chooser.wildcard, Utf8("NC数控文件 (*.nc)|*.[nN][cC]"));
  EXPECT_TRUE(chooser.style & wxFD_OPEN);
  EXPECT_FALSE(chooser.style & wxFD_FILE_MUST_EXIST);

  EXPECT_EQ(FieldText(IDC_PATH), path);
  EXPECT_EQ(FieldText(IDC_TEMP_PATH), path + ".temp");
  EXPECT_EQ(FieldText(IDC_TOOL_PARAM), "T0 (D6 平底刀 R0 L20)");
  EXPECT_EQ(FieldText(IDC_SAFE_HEIGHT), "50.");
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "2");
  EXPECT_TRUE(Exists(path + ".temp"));
}

// A cancelled chooser is still recorded, hence two dialogs, but the fields keep what the first
// choice put there.
TEST_F(CommandsTest, CancelledChoiceLeavesTheEarlierBrowse) {
  const std::string path = CopyOfSample("part.nc");
  Browse(path);
  Browse("");  // cancel

  EXPECT_EQ(m_modal.shown.size(), 2u);
  EXPECT_EQ(FieldText(IDC_PATH), path);
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "2");
}

TEST_F(CommandsTest, ConvertRewritesTheProgramAndSaysSoInAMessageOwnedByTheDialog) {
  const std::string path = CopyOfSample("part.nc");
  Browse(path);
  Click(IDC_CONVERT);

  ASSERT_EQ(m_modal.shown.size(), 2u);
  // part.nc's two lifts save 2.4 s on the default machine.
  ExpectDialogMessage(m_modal.shown[1], m_pDlg, "文件" + path + "已转换，节省约 2 秒");
  for (int id : {IDC_PATH, IDC_TEMP_PATH, IDC_TOOL_PARAM, IDC_SAFE_HEIGHT, IDC_LIFT_COUNT}) {
    EXPECT_EQ(FieldText(id), "") << id;
  }
  const std::string output = ReadFile(path);
  EXPECT_EQ(output.find("T0 ("), std::string::npos);
  EXPECT_EQ(output.find("G00Z50.\r\nZ2."), std::string::npos);
  EXPECT_FALSE(Exists(path + ".temp"));
}

TEST_F(CommandsTest, TheCheckBoxesDecideWhatConvertDoes) {
  struct Case {
    bool deleteTemp;
    bool deleteTool;
  };
  // The case with both boxes checked is left to the test above, which runs with the initial state.
  for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "delete temp " << c.deleteTemp << ", tool " << c.deleteTool);
    // Convert rewrites the program in place, so each pass starts from a new copy.
    const std::string path = CopyOfSample("part.nc");
    Box(IDC_DELETE_TEMP).SetValue(c.deleteTemp);
    Box(IDC_DELETE_TOOL).SetValue(c.deleteTool);
    Browse(path);
    Click(IDC_CONVERT);

    // Both sides are truth values: the tool line must be missing exactly when its box was checked.
    // For the first case the line is found, so false equals false.
    EXPECT_EQ(ReadFile(path).find("T0 (") == std::string::npos, c.deleteTool);
    // The working copy outlives the conversion exactly when its box is clear.
    EXPECT_EQ(Exists(path + ".temp"), !c.deleteTemp);
    EXPECT_EQ(FieldText(IDC_PATH), "");
  }
}

TEST_F(CommandsTest, TypedFieldTextsAreNeverRead) {
  const std::string path = CopyOfSample("part.nc");
  Browse(path);
  Field(IDC_SAFE_HEIGHT).SetValue("2.");
  Field(IDC_LIFT_COUNT).SetValue("0");
  Field(IDC_PATH).SetValue(m_dir / "other.nc");
  Click(IDC_CONVERT);

  ASSERT_EQ(m_modal.shown.size(), 2u);
  // part.nc's two lifts save 2.4 s on the default machine.
  ExpectDialogMessage(m_modal.shown[1], m_pDlg, "文件" + path + "已转换，节省约 2 秒");
  EXPECT_EQ(ReadFile(path).find("G00Z50.\r\nZ2."), std::string::npos);
  EXPECT_FALSE(Exists(m_dir / "other.nc"));
}

// Nothing has been browsed, so the request for a file is the only dialog.
TEST_F(CommandsTest, ConvertWithoutAFileAsksForOne) {
  Click(IDC_CONVERT);

  ASSERT_EQ(m_modal.shown.size(), 1u);
  ExpectDialogMessage(m_modal.shown[0], m_pDlg, texts::kChooseFile);
}

// The size notice comes only when a working copy that passed the size gate
// cannot be mapped for its size, which another program would have to bring
// about in a moment; the view that shows it is driven directly.
TEST_F(CommandsTest, SizeNoticeHasItsOwnCaptionAndNoOwner) {
  // The view gets the dialog's title, yet the notice must carry the caption passed with it.
  // ExpectDialogMessage does not fit here, since it expects the application title and an owner, so
  // the fields are checked one by one.
  CZarvelWxView view(*m_pDlg, wxString::FromUTF8(texts::kDialogTitle));
  view.ShowSizeNotice(SizeNoticeText(187), texts::kSizeNoticeCaption);

  ASSERT_EQ(m_modal.shown.size(), 1u);
  const ShownDialog& notice = m_modal.shown[0];
  EXPECT_EQ(notice.kind, ShownDialog::kMessageBox);
  // The number passed in appears unchanged as the megabytes in the text.
  EXPECT_EQ(notice.message, Utf8("文件大小限制在：187MB以内！"));
  EXPECT_EQ(notice.title, Utf8(texts::kSizeNoticeCaption));
  EXPECT_EQ(notice.owner, nullptr);
  EXPECT_TRUE(notice.style & wxICON_NONE);
}

TEST_F(CommandsTest, FileExceptionIsAnErrorBoxNamingTheCauseAndThePath) {
  const std::string path = CopyOfSample("part.nc");
  // A directory already has the working copy's name, so opening it for writing fails with EISDIR,
  // the cause expected in the message below.
  ASSERT_EQ(::mkdir((path + ".temp").c_str(), 0755), 0);  // the working copy cannot be made
  Browse(path);

  ASSERT_EQ(m_modal.shown.size(), 2u);
  const ShownDialog& error = m_modal.shown[1];
  EXPECT_EQ(error.kind, ShownDialog::kMessageBox);
  EXPECT_EQ(error.owner, m_pDlg);
  EXPECT_EQ(error.title, kTestAppTitle);
  EXPECT_TRUE(error.style & wxICON_ERROR);
  // The message has three lines: the heading, the path that failed, which is the working copy's
  // and not the program's, and the system's text for the error.
  EXPECT_EQ(error.message, Utf8(std::string(texts::kFileErrorHeading) + "\n" + path + ".temp\n" +
                                std::strerror(EISDIR)));
  // Both paths stay shown, the analysis stays empty.
  EXPECT_EQ(FieldText(IDC_PATH), path);
  EXPECT_EQ(FieldText(IDC_TEMP_PATH), path + ".temp");
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "");
}

TEST_F(CommandsTest, DroppedFilesAreBrowsedTheFirstOnlyAsTheBrowseButtonWould) {
  const std::string first = CopyOfSample("first.nc");
  const std::string second = CopyOfSample("second.nc");
  // The window and every control take drops.
  for (wxWindow* window : m_pDlg->GetChildren()) {
    EXPECT_TRUE(dynamic_cast<wxFileDropTarget*>(window->GetDropTarget())) << window->GetId();
  }
  auto* target = dynamic_cast<wxFileDropTarget*>(m_pDlg->GetDropTarget());
  ASSERT_TRUE(target);

  wxArrayString one;
  one.push_back(Utf8(first));
  EXPECT_TRUE(target->OnDropFiles(0, 0, one));
  // The fields are awaited, so the test does not depend on the browse being finished when
  // OnDropFiles returns.
  ASSERT_TRUE(WaitFor([this, &first] { return FieldText(IDC_PATH) == first; }));
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "2");
  EXPECT_TRUE(Exists(first + ".temp"));
  EXPECT_TRUE(m_modal.shown.empty());  // no file dialog, no message

  wxArrayString two;
  // The file not yet shown comes first, so the path field has to change; with the order reversed,
  // the wait below would succeed at once on the old text.
  two.push_back(Utf8(second));
  two.push_back(Utf8(first));
  EXPECT_TRUE(target->OnDropFiles(0, 0, two));
  ASSERT_TRUE(WaitFor([this, &second] { return FieldText(IDC_PATH) == second; }));
  ASSERT_EQ(m_modal.shown.size(), 1u);
  ExpectDialogMessage(m_modal.shown[0], m_pDlg, texts::kOnlyFirstFile);
  EXPECT_TRUE(Exists(second + ".temp"));
}

TEST_F(CommandsTest, TheChooserOpensInTheFolderOfTheLastProgram) {
  // The folders must exist before the samples are copied into them.
  ASSERT_EQ(::mkdir((m_dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((m_dir / "b").c_str(), 0755), 0);
  const std::string inA = CopyOfSample("a/part.nc");
  const std::string inB = CopyOfSample("b/part.nc");
  Browse(inA);
  Browse("");          // cancelled
  Click(IDC_CONVERT);  // empties the fields
  // This opens a program without the chooser, and its folder must count just as a chosen one does.
  m_pDlg->OpenFiles({inB});
  Browse("");

  // The four are the choice of a, the cancelled chooser, the conversion's message and the last
  // chooser. So entry 1 shows the folder after a browse, and entry 3 the folder after OpenFiles,
  // although Convert had emptied the fields in between.
  ASSERT_EQ(m_modal.shown.size(), 4u);
  EXPECT_EQ(m_modal.shown[1].folder, Utf8(m_dir / "a"));
  EXPECT_EQ(m_modal.shown[3].folder, Utf8(m_dir / "b"));
}

}  // namespace
}  // namespace zarvel::test
