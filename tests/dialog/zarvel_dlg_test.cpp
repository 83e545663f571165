/*
 * Drives the dialog through its button handlers, with a scripted view in place of the window and
 * real files in a temporary directory, and checks what is shown, stored and written. A browse
 * checks the program, copies it to a ".temp" file beside it and analyses it; a convert then
 * rewrites the program, deletes or keeps the copy and empties the dialog. Choices, answers and
 * check boxes are set in the view before the click that needs them. Faults are set in the file
 * system between the steps, so that a chosen step meets them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>

#include "faulty_file_system.h"
#include "mapped_file.h"
#include "recording_view.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Crlf;
using test::Shown;

const std::string kProgram =
    Crlf({"T0 (D6)", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "G00Z50.", "Z3.", "Z-1.", "M30"});

class ZarvelDlgTest : public ::testing::Test {
 protected:
  // Writing under the same name again replaces the file, which the loops below use to undo an
  // earlier convert.
  std::string Program(const std::string& bytes, const std::string& name = "part.nc") {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }
  // An empty path stands for a cancelled file chooser.
  void Browse(const std::string& path) {
    m_view.choices.push_back(path);
    m_dlg.OnBnClickedBrowse();
  }
  // The state before any browse, and again after a convert or a refused program. The lift count is
  // an empty text here, not "0", which would mean a program analysed and found to have none. The
  // loop needs the field ids to be consecutive, from IDC_PATH to IDC_LIFT_COUNT.
  void ExpectEmptyState() {
    EXPECT_EQ(m_dlg.Path(), "");
    EXPECT_EQ(m_dlg.TempPath(), "");
    EXPECT_EQ(m_dlg.ToolParam(), "");
    EXPECT_EQ(m_dlg.SafeHeight(), "");
    EXPECT_EQ(m_dlg.LiftCount(), "");
    for (int id = IDC_PATH; id <= IDC_LIFT_COUNT; ++id) EXPECT_EQ(m_view.Field(id), "") << id;
  }
  static Shown Message(const std::string& text) { return {Shown::kMessage, text, "", true}; }

  // The view and the file system stand before the dialog because it is built from them, and later
  // changes to their boxes and faults must reach it.
  test::TempDir m_dir;
  test::RecordingView m_view;
  test::FaultyFileSystem m_fs;
  CZarvelDlg m_dlg{m_view, m_fs};

 public:
  ZarvelDlgTest() { m_dlg.OnInitDialog(); }
};

TEST(ZarvelDlgStartTest, BothBoxesAreCheckedWhenTheDialogStarts) {
  test::RecordingView view;
  test::FaultyFileSystem fs;
  CZarvelDlg dlg(view, fs);
  dlg.OnInitDialog();
  EXPECT_TRUE(view.IsChecked(IDC_DELETE_TEMP));
  EXPECT_TRUE(view.IsChecked(IDC_DELETE_TOOL));
}

TEST_F(ZarvelDlgTest, BrowseMakesTheWorkingCopyAndShowsTheAnalysis) {
  // The comment's text in GBK, two bytes to a character. The member must hold these bytes
  // unchanged, while the field shows them as readable text.
  const std::string gbk = "T0 (\xC6\xBD\xB5\xD7\xB5\xB6)";
  const std::string program = Crlf({gbk, "G00Z50.", "X1.", "G00Z50.", "Z2."});
  const std::string path = Program(program);
  Browse(path);
  EXPECT_EQ(m_view.filters, std::vector<std::string>{"NC数控文件 (*.nc)|*.nc"});
  EXPECT_TRUE(m_view.shown.empty());
  EXPECT_EQ(m_dlg.Path(), path);
  EXPECT_EQ(m_dlg.TempPath(), path + ".temp");
  EXPECT_EQ(m_dlg.ToolParam(), gbk);  // the member keeps the program's bytes
  EXPECT_EQ(m_dlg.SafeHeight(), "50.");
  // The first G00Z50. is followed by X1., so only the second, with Z2. after it, is a lift.
  EXPECT_EQ(m_dlg.LiftCount(), "1");
  EXPECT_EQ(m_view.Field(IDC_PATH), path);
  EXPECT_EQ(m_view.Field(IDC_TEMP_PATH), path + ".temp");
  EXPECT_EQ(m_view.Field(IDC_TOOL_PARAM), "T0 (平底刀)");  // the field shows it decoded
  EXPECT_EQ(m_view.Field(IDC_SAFE_HEIGHT), "50.");
  EXPECT_EQ(m_view.Field(IDC_LIFT_COUNT), "1");
  EXPECT_EQ(test::ReadFile(path + ".temp"), program);
}

TEST_F(ZarvelDlgTest, ProgramWithoutAnythingShowsEmptyTextsAndZeroLifts) {
  Browse(Program(Crlf({"X1.", "Y1."})));
  EXPECT_EQ(m_view.Field(IDC_TOOL_PARAM), "");
  EXPECT_EQ(m_view.Field(IDC_SAFE_HEIGHT), "");
  EXPECT_EQ(m_view.Field(IDC_LIFT_COUNT), "0");
}

// A program converted once says so after its analysis, and converting it
// again is still the operator's choice.
TEST_F(ZarvelDlgTest, AProgramThatLooksConvertedSaysSoAndMayBeConvertedAgain) {
  // Converted again, the first G00Z left (to 10) is taken as the safe height.
  const std::string path = Program(
      Crlf({"%", "G01Z60.F300", "G00Z50.", "Z5.", "G01X1.", "G00Z10.", "Z3.", "G01X2.", "M30"}));
  // The first convert works with the safe height 50. and turns the lines G00Z50. and Z5. into one.
  // That leaves G00Z10. as the first G00Z, so the second analysis takes 10. as the safe height and
  // finds one lift, G00Z10. with Z3.
  Browse(path);
  EXPECT_TRUE(m_view.shown.empty());
  m_dlg.OnBnClickedConvert();
  const std::string once = test::ReadFile(path);
  m_view.shown.clear();
  Browse(path);
  EXPECT_EQ(m_view.Messages(), std::vector<std::string>{"此文件似乎已转换过!"});
  EXPECT_EQ(m_view.Field(IDC_LIFT_COUNT), "1");
  m_view.shown.clear();
  // Has the lift removed should the dialog ask about it: its Z3. is followed by the cross feed
  // G01X2.
  m_view.answers.push_back(Answer::kRemoveAll);
  m_dlg.OnBnClickedConvert();
  EXPECT_NE(test::ReadFile(path), once);
  ASSERT_FALSE(m_view.Messages().empty());
  // A find from the end limited to position 0 tests whether the message starts with these words.
  // The time saved comes after them.
  EXPECT_EQ(m_view.Messages().back().rfind("文件" + path + "已转换", 0), 0u);
}

// Converted, but the folder could not be flushed after the rename: the
// message says both, naming the folder and the cause.
TEST_F(ZarvelDlgTest, AConvertWhoseFolderCannotBeFlushedSaysSoWithTheConvertedMessage) {
  const std::string path = Program(kProgram);
  Browse(path);
  // Set after the browse, so that only the convert meets it.
  m_fs.faults.failFolderFlush = true;
  m_dlg.OnBnClickedConvert();
  ASSERT_EQ(m_view.shown.size(), 1u);
  const std::string message = m_view.shown[0].text;
  EXPECT_EQ(message.rfind("文件" + path + "已转换", 0), 0u) << message;
  const std::string warning = "，但所在文件夹未能写入磁盘，此时断电可能使转换失效：\n" +
                              m_dir.Path() + "\n" + test::Cause(test::injected::kFlush);
  EXPECT_NE(message.find(warning), std::string::npos) << message;
  // The failed flush is only a warning: the program is already replaced and the working copy
  // deleted, as after any convert.
  EXPECT_EQ(test::ReadFile(path), Crlf({"G00Z50.", "X1.", "Z2.", "'2.", "'3.", "Z-1.", "M30"}));
  EXPECT_FALSE(test::Exists(path + ".temp"));
}

// Converted into a file of the runner's own (the program's owner could not
// be kept): the converted message says so, and so it does with the working
// copy kept.
TEST_F(ZarvelDlgTest, AConvertThatCouldNotKeepTheOwnerSaysSoWithTheConvertedMessage) {
  for (const bool keepWorkingCopy : {false, true}) {
    SCOPED_TRACE(keepWorkingCopy ? "working copy kept" : "working copy deleted");
    const std::string path = Program(kProgram);
    // The whole round runs with the box as set here, since what becomes of the working copy must
    // not change the warning.
    m_view.checked[IDC_DELETE_TEMP] = !keepWorkingCopy;
    Browse(path);
    m_fs.faults.ownerChanged = true;
    m_view.shown.clear();
    m_dlg.OnBnClickedConvert();
    ASSERT_EQ(m_view.shown.size(), 1u);
    const std::string message = m_view.shown[0].text;
    EXPECT_EQ(message.rfind("文件" + path + "已转换", 0), 0u) << message;
    EXPECT_NE(message.find(texts::kOwnerChanged), std::string::npos) << message;
    // Taken back so that the next round's browse runs without the fault.
    m_fs.faults.ownerChanged = false;
  }
}

TEST_F(ZarvelDlgTest, CancellingKeepsTheEarlierState) {
  const std::string path = Program(kProgram);
  Browse(path);
  const auto fields = m_view.fields;
  // Equal fields alone would also pass if the dialog wrote the same texts again; the number of
  // writes shows that a cancel touches none of them.
  const std::size_t writes = m_view.fieldWrites.size();
  Browse("");  // cancel
  EXPECT_EQ(m_view.fields, fields);
  EXPECT_EQ(m_view.fieldWrites.size(), writes);
  EXPECT_EQ(m_dlg.Path(), path);
  EXPECT_EQ(m_dlg.LiftCount(), "2");
  EXPECT_TRUE(m_view.shown.empty());
}

// The limit is exclusive: 196604999 bytes are accepted and 196605000 refused. An empty file is
// refused with the same message. Sparse files give these sizes without the bytes being written,
// and the accepted one reads as zeros, so it has no lifts. It is browsed first, so the refusals
// also show that an earlier program's state is cleared.
TEST_F(ZarvelDlgTest, SizeGate) {
  const std::string under = m_dir / "under.nc";
  test::MakeSparseFile(under, 196604999ull);
  Browse(under);
  EXPECT_TRUE(m_view.shown.empty());
  EXPECT_EQ(m_dlg.LiftCount(), "0");
  EXPECT_TRUE(test::Exists(under + ".temp"));

  for (unsigned long long refused : {196605000ull, 0ull}) {
    SCOPED_TRACE(refused);
    m_view.shown.clear();
    const std::string path = m_dir / "refused.nc";
    test::MakeSparseFile(path, refused);
    Browse(path);
    EXPECT_EQ(m_view.shown, std::vector<Shown>{Message("文件过大无法打开!")});
    ExpectEmptyState();
    EXPECT_FALSE(test::Exists(path + ".temp"));
  }
}

TEST_F(ZarvelDlgTest, TypedNameOfAMissingFileIsRefusedWithoutCopying) {
  Browse(m_dir / "typed.nc");
  EXPECT_EQ(m_view.shown, std::vector<Shown>{Message("打开文件失败!")});
  ExpectEmptyState();
  // An empty directory proves that neither the missing program nor a working copy of it was
  // created.
  EXPECT_EQ(test::ListDir(m_dir.Path()), std::vector<std::string>{});
}

struct ConvertCase {
  const char* name;
  std::string program;
  bool deleteTemp;
  bool deleteTool;
  // "{}" stands for the conversion message, and what follows it for the
  // time saved
  std::vector<std::string> messages;
  std::string output;  // "" for: not written
};

// The lack of lifts is reported first, then the lack of a tool line, then the conversion. The tool
// line is mentioned as missing only when its box is checked. One thing to remove is enough for the
// program to be written, and the time saved is given only when a lift went.
TEST_F(ZarvelDlgTest, ConvertReportsInOrderAndWritesWhenSomethingWasMarked) {
  const std::string noLifts = Crlf({"T0 (D6)", "G00Z50.", "X1."});
  const std::string nothing = Crlf({"G00Z50.", "X1."});
  const ConvertCase cases[] = {
      {"lifts and tool line",
       kProgram,
       true,
       true,
       {"{}，节省约 2 秒"},
       Crlf({"G00Z50.", "X1.", "Z2.", "'2.", "'3.", "Z-1.", "M30"})},
      {"lifts, tool box cleared",
       kProgram,
       true,
       false,
       {"{}，节省约 2 秒"},
       Crlf({"T0 (D6)", "G00Z50.", "X1.", "Z2.", "'2.", "'3.", "Z-1.", "M30"})},
      {"no lifts, a tool line",
       noLifts,
       true,
       true,
       {"此文件没有抬刀!", "{}"},
       Crlf({"G00Z50.", "X1."})},
      {"neither", nothing, true, true, {"此文件没有抬刀!", "此文件没有刀具参数!"}, ""},
      {"neither, temp kept", nothing, false, true, {"此文件没有抬刀!", "此文件没有刀具参数!"}, ""},
      {"no lifts, tool box cleared", nothing, true, false, {"此文件没有抬刀!"}, ""},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Program(c.program);
    Browse(path);
    m_view.shown.clear();
    // Set after the browse, so the convert must read the boxes when it is clicked. The assignment
    // replaces the whole map, which leaves nothing from the case before.
    m_view.checked = {{IDC_DELETE_TEMP, c.deleteTemp}, {IDC_DELETE_TOOL, c.deleteTool}};
    m_dlg.OnBnClickedConvert();

    std::vector<std::string> expected;
    for (const std::string& m : c.messages)
      expected.push_back(m.rfind("{}", 0) == 0 ? "文件" + path + "已转换" + m.substr(2) : m);
    EXPECT_EQ(m_view.Messages(), expected);
    for (const Shown& s : m_view.shown) EXPECT_EQ(s.kind, Shown::kMessage);
    // Without an expected output the program must still hold the bytes it was given.
    EXPECT_EQ(test::ReadFile(path), c.output.empty() ? c.program : c.output);
    // The box alone decides, also when nothing was converted. The dialog is emptied in each case
    // too.
    EXPECT_EQ(test::Exists(path + ".temp"), !c.deleteTemp);
    ExpectEmptyState();
    // A copy kept by this case must not be there when the next one starts.
    m_fs.Remove(path + ".temp");
  }
}

TEST_F(ZarvelDlgTest, KeptWorkingCopyHoldsTheMarks) {
  const std::string path = Program(Crlf({"G00Z5.", "Z1."}));
  Browse(path);
  m_view.checked[IDC_DELETE_TEMP] = false;
  m_view.answers.push_back(Answer::kRemoveAll);  // the lift stops at depth: remove it all the same
  m_dlg.OnBnClickedConvert();
  // Marking keeps the length. The lift's 9 bytes, "G00Z5." with its line end and the Z of the next
  // line, become one apostrophe and eight 0xFF, and "1." stays in place. The written program
  // leaves the 0xFF bytes out, so there the line reads "'1.".
  EXPECT_EQ(test::ReadFile(path + ".temp"), "'" + std::string(8, '\xFF') + "1.\r\n");
}

// The first convert empties the dialog, so a second click finds no path and cannot convert the
// result again by accident.
TEST_F(ZarvelDlgTest, SecondConvertWithoutBrowseOnlyAsksForAFile) {
  const std::string path = Program(kProgram);
  Browse(path);
  m_dlg.OnBnClickedConvert();
  const std::string once = test::ReadFile(path);
  m_view.shown.clear();
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(m_view.shown, std::vector<Shown>{Message("请选择文件!")});
  EXPECT_EQ(test::ReadFile(path), once);
  ExpectEmptyState();
}

// The convert works from the dialog's own members. The fields only display them, so a typed
// height, count or path must not change which file is written or how.
TEST_F(ZarvelDlgTest, TypedFieldTextHasNoEffect) {
  const std::string path = Program(kProgram);
  Browse(path);
  m_view.fields[IDC_SAFE_HEIGHT] = "99.";
  m_view.fields[IDC_LIFT_COUNT] = "0";
  m_view.fields[IDC_PATH] = m_dir / "other.nc";
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::ReadFile(path), Crlf({"G00Z50.", "X1.", "Z2.", "'2.", "'3.", "Z-1.", "M30"}));
  EXPECT_EQ(m_view.Messages(), std::vector<std::string>{"文件" + path + "已转换，节省约 2 秒"});
}

TEST_F(ZarvelDlgTest, AProgramAnotherProgramHoldsIsSaidToBeInUseAndTheDialogEmpties) {
  const std::string path = Program(kProgram);
  m_fs.faults.failOpenForReading = path;
  // Makes the failed open count as a file in use, which is the cause the dialog must then give.
  m_fs.faults.openFailsInUse = true;
  Browse(path);
  ASSERT_EQ(m_view.shown.size(), 1u);
  EXPECT_EQ(m_view.shown[0], (Shown{Shown::kFileException, path, texts::kCauseInUse, true}));
  ExpectEmptyState();
  EXPECT_FALSE(test::Exists(path + ".temp"));
  // Nothing is left to convert.
  m_dlg.OnBnClickedConvert();
  ASSERT_EQ(m_view.shown.size(), 2u);
  EXPECT_EQ(m_view.shown[1], Message(texts::kChooseFile));
}

TEST_F(ZarvelDlgTest, BrowseWhereAFolderHasTheWorkingCopysName) {
  const std::string path = Program(kProgram);
  // A directory under that name makes it impossible to create the working copy.
  ASSERT_EQ(::mkdir((path + ".temp").c_str(), 0755), 0);
  Browse(path);
  ASSERT_EQ(m_view.shown.size(), 1u);
  EXPECT_EQ(m_view.shown[0].kind, Shown::kFileException);
  // The error names the working copy, the file that failed, and not the program.
  EXPECT_EQ(m_view.shown[0].text, path + ".temp");
  // Both paths stay set and shown; the analysis stays empty.
  EXPECT_EQ(m_dlg.Path(), path);
  EXPECT_EQ(m_view.Field(IDC_TEMP_PATH), path + ".temp");
  // An empty count, not "0": the analysis never ran.
  EXPECT_EQ(m_dlg.LiftCount(), "");
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"part.nc", "part.nc.temp"}));
}

TEST_F(ZarvelDlgTest, OutputThatCannotBeWrittenLeavesEverythingAsItWas) {
  const std::string path = Program(kProgram);
  Browse(path);
  const auto fields = m_view.fields;
  // The write breaks off part way through the output.
  m_fs.faults.failOutputWriteAfter = 5;
  m_dlg.OnBnClickedConvert();
  ASSERT_EQ(m_view.shown.size(), 1u);
  EXPECT_EQ(m_view.shown[0].kind, Shown::kFileException);
  EXPECT_EQ(m_view.shown[0].text, path);
  // The program must keep its old bytes, so unfinished output may never be written over it. The
  // path, fields and working copy stay as well, which lets the user convert again without
  // browsing.
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_TRUE(test::Exists(path + ".temp"));
  EXPECT_EQ(m_view.fields, fields);
  EXPECT_EQ(m_dlg.Path(), path);
  EXPECT_EQ(m_dlg.LiftCount(), "2");
  // Nothing of the broken output may be left in the directory.
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"part.nc", "part.nc.temp"}));
}

// A browse that no convert followed leaves no working copy behind when the
// dialog closes or another program is browsed, if 删除临时文件 is checked,
// and only while the file is still the one that browse made.
TEST_F(ZarvelDlgTest, AnUnconvertedWorkingCopyGoesWhenTheDialogMovesOn) {
  const std::string first = Program(kProgram, "first.nc");
  const std::string second = Program(kProgram, "second.nc");
  const struct {
    const char* name;
    bool boxChecked;
    bool changedByOthers;
    // The step that should drop the working copy: closing the dialog, or browsing another program.
    std::function<void(CZarvelDlg&)> moveOn;
    std::vector<std::string> left;
  } cases[] = {
      {"closed", true, false, [](CZarvelDlg& dlg) { dlg.OnClose(); }, {"first.nc", "second.nc"}},
      {"another browsed",
       true,
       false,
       [&](CZarvelDlg&) { Browse(second); },
       {"first.nc", "second.nc", "second.nc.temp"}},
      {"box cleared",
       false,
       false,
       [](CZarvelDlg& dlg) { dlg.OnClose(); },
       {"first.nc", "first.nc.temp", "second.nc"}},
      {"changed by others",
       true,
       true,
       [](CZarvelDlg& dlg) { dlg.OnClose(); },
       {"first.nc", "first.nc.temp", "second.nc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_view.checked[IDC_DELETE_TEMP] = c.boxChecked;
    Browse(first);
    ASSERT_TRUE(test::Exists(first + ".temp"));
    // Written after the browse, so the file is no longer the one the dialog made. It must survive
    // the close although the box is checked.
    if (c.changedByOthers) test::WriteFile(first + ".temp", "someone else's");
    c.moveOn(m_dlg);
    EXPECT_EQ(test::ListDir(m_dir.Path()), c.left);
    // Ends the round with no program pending, and the unlinks then remove what is left. A copy
    // from this round would otherwise show up in the next one's listing.
    m_dlg.OnClose();
    for (const std::string& temp : {first + ".temp", second + ".temp"}) ::unlink(temp.c_str());
  }
}

}  // namespace
}  // namespace zarvel
