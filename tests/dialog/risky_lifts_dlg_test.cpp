// The dialog's question before a convert that would remove risky lifts, and
// what each of its three answers writes.

#include <gtest/gtest.h>

#include "faulty_file_system.h"
#include "recording_view.h"
#include "reference_model.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Crlf;
using test::Shown;

// Lift 0 (line 4) feeds across at depth; lift 1 (line 7) plunges: plain.
const std::string kRisky =
    Crlf({"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "X5.", "G00Z50.", "Z2.", "Z-1.", "M30"});
// Its one lift is followed by a plunge.
const std::string kPlain =
    Crlf({"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "Z-1.", "X5.", "M30"});

// Each test gets a real temporary directory, a scripted view and a dialog bound to both. The
// members are built in the order declared, so m_dlg must stay below m_view and m_fs: it is
// constructed from them and must be destroyed first.
class RiskyLiftsDlgTest : public ::testing::Test {
 protected:
  // The path has to be queued before the click, because the view hands it over as the file the
  // user chose. It also sets m_path, which Expected reads, so call this first.
  std::string BrowseProgram(const std::string& bytes) {
    m_path = m_dir / "part.nc";
    test::WriteFile(m_path, bytes);
    m_view.choices.push_back(m_path);
    m_dlg.OnBnClickedBrowse();
    return m_path;
  }
  // Keeps the order in which they were asked and leaves out messages and file errors.
  std::vector<Shown> Questions() const {
    std::vector<Shown> asked;
    for (const Shown& s : m_view.shown) {
      if (s.kind == Shown::kQuestion) asked.push_back(s);
    }
    return asked;
  }
  // What the model makes of `program` with the lifts in `kept` left in.
  std::string Expected(const std::string& program, const std::vector<std::uint32_t>& kept) {
    return test::model::Convert(program, test::model::Analyse(program), true, m_path, kept).program;
  }

  test::TempDir m_dir;
  test::RecordingView m_view;
  test::FaultyFileSystem m_fs;
  CZarvelDlg m_dlg{m_view, m_fs};
  std::string m_path;

 public:
  RiskyLiftsDlgTest() { m_dlg.OnInitDialog(); }
};

TEST_F(RiskyLiftsDlgTest, TheQuestionNamesEachRiskyLiftBeforeAnythingIsWritten) {
  BrowseProgram(kRisky);
  // The answer must be waiting before the click, since the question is asked and answered inside
  // the convert.
  m_view.answers.push_back(Answer::kCancel);
  m_dlg.OnBnClickedConvert();
  const std::vector<Shown> asked = Questions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].owned);
  EXPECT_NE(asked[0].text.find("此文件有 1 处抬刀删除后有风险"), std::string::npos)
      << asked[0].text;
  EXPECT_NE(asked[0].text.find("第 4 行：刀具低于原程序的高度进给横移"), std::string::npos);
  EXPECT_EQ(asked[0].text.find("第 7 行"), std::string::npos);  // the plain lift is not named
  EXPECT_NE(asked[0].text.find(texts::kRiskyAnswers), std::string::npos);
}

TEST_F(RiskyLiftsDlgTest, YesKeepsTheRiskyLiftsAndSaysHowMany) {
  BrowseProgram(kRisky);
  m_view.answers.push_back(Answer::kKeepRisky);
  m_dlg.OnBnClickedConvert();
  // Only lift 0 stays. Lift 1 and the tool line go.
  EXPECT_EQ(test::ReadFile(m_path), Expected(kRisky, {0}));
  // The kept lift must begin right after the first two lines left: 3 bytes for "%" and 12 for
  // "G01X0.F300", line ends included, so at offset 15. This shows both that the tool line is gone
  // and that the lift's own bytes were not touched.
  EXPECT_EQ(test::ReadFile(m_path).find("G00Z50.\r\nZ2.\r\nX5."),
            std::string("%\r\nG01X0.F300\r\n").size());
  // Only the removed lift counts as time saved. It goes from Z2 to Z50 and back, 48 mm each way;
  // with the default Z figures that is 0.48 + 0.1 s twice, 1.16 s, said as 1.
  EXPECT_EQ(m_view.shown.back(),
            (Shown{Shown::kMessage,
                   "文件" + m_path + "已转换，保留了 1 处有风险的抬刀，节省约 1 秒", "", true}));
  EXPECT_EQ(m_dlg.Path(), "");  // converted: the dialog starts over
}

TEST_F(RiskyLiftsDlgTest, NoRemovesEveryLiftAsBefore) {
  BrowseProgram(kRisky);
  m_view.answers.push_back(Answer::kRemoveAll);
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::ReadFile(m_path), Expected(kRisky, {}));
  // With both lifts gone the saving rises from 1 to 2 seconds, and the message has no words about
  // kept lifts.
  EXPECT_EQ(m_view.shown.back(),
            (Shown{Shown::kMessage, "文件" + m_path + "已转换，节省约 2 秒", "", true}));
}

TEST_F(RiskyLiftsDlgTest, CancelWritesNothingAndTheUserCanConvertAgain) {
  BrowseProgram(kRisky);
  m_view.answers.push_back(Answer::kCancel);
  m_dlg.OnBnClickedConvert();
  // After a cancel the program, the path, the lift count and the working copy must all be as the
  // browse left them. The copy must carry no marks, or the next convert would start from lifts
  // already marked for removal.
  EXPECT_EQ(test::ReadFile(m_path), kRisky);
  EXPECT_EQ(m_view.shown.size(), 1u);  // the question alone
  EXPECT_EQ(m_dlg.Path(), m_path);
  EXPECT_EQ(m_dlg.LiftCount(), "2");
  EXPECT_EQ(test::ReadFile(m_path + ".temp"), kRisky);

  // No new browse is needed, but the question is asked again and needs an answer of its own, hence
  // two questions in the end.
  m_view.answers.push_back(Answer::kKeepRisky);
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::ReadFile(m_path), Expected(kRisky, {0}));
  EXPECT_EQ(Questions().size(), 2u);
}

TEST_F(RiskyLiftsDlgTest, AKeptWorkingCopyIsMarkedForTheRemovedLiftsAlone) {
  for (Answer answer : {Answer::kKeepRisky, Answer::kRemoveAll}) {
    SCOPED_TRACE(answer == Answer::kKeepRisky ? "yes" : "no");
    // One dialog serves both rounds, so the program is written and browsed anew each time; the
    // round before has converted the file and emptied the dialog.
    BrowseProgram(kRisky);
    m_view.SetChecked(IDC_DELETE_TEMP, false);
    m_view.answers.push_back(answer);
    m_dlg.OnBnClickedConvert();
    const std::vector<std::uint32_t> kept =
        answer == Answer::kKeepRisky ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{};
    const test::model::Conversion expected =
        test::model::Convert(kRisky, test::model::Analyse(kRisky), true, m_path, kept);
    EXPECT_EQ(test::ReadFile(m_path), expected.program);
    // With lift 0 kept, its bytes in the working copy stay as they were in the program, and only
    // what was removed is marked.
    EXPECT_EQ(test::ReadFile(m_path + ".temp"), expected.workingCopy);
    m_view.SetChecked(IDC_DELETE_TEMP, true);
  }
}

TEST_F(RiskyLiftsDlgTest, AProgramWhoseLiftsAreAllPlainConvertsWithoutAQuestion) {
  // No answer is queued, as none should be asked for.
  BrowseProgram(kPlain);
  m_dlg.OnBnClickedConvert();
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(test::ReadFile(m_path), Expected(kPlain, {}));
  EXPECT_EQ(m_view.Messages(), std::vector<std::string>{"文件" + m_path + "已转换，节省约 1 秒"});
}

// The single lift is risky and there is no tool line, so keeping the lift leaves nothing to
// remove. The file must keep its bytes, and the last message says why instead of reporting a
// conversion.
TEST_F(RiskyLiftsDlgTest, EveryLiftKeptAndNothingElseToRemoveLeavesTheProgram) {
  const std::string program = Crlf({"%", "G01X0.F300", "G00Z50.", "Z2.", "X5.", "M30"});
  BrowseProgram(program);
  m_view.answers.push_back(Answer::kKeepRisky);
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::ReadFile(m_path), program);
  EXPECT_EQ(m_view.Messages().back(), texts::kAllLiftsKept);
}

// A tool parameter is removed only when it has the line to itself. Here it follows M6, so cutting
// it would change a line that does other work. The lift in the same program is still removed, and
// the whole message list is compared, so the note about the parameter must come before the
// converted message.
TEST_F(RiskyLiftsDlgTest, AToolParameterInsideALineStaysAndTheDialogSaysSo) {
  const std::string program = Crlf({"%", "M6 T0 (torch tool)", "G43 (apply tool offsets)",
                                    "G01X0.F300", "G00Z50.", "Z2.", "Z-1.", "M30"});
  BrowseProgram(program);
  EXPECT_EQ(m_dlg.ToolParam(), "T0 (torch tool)");  // the analysis still shows it
  m_dlg.OnBnClickedConvert();
  const std::string written = test::ReadFile(m_path);
  EXPECT_NE(written.find("M6 T0 (torch tool)\r\nG43 (apply tool offsets)\r\n"), std::string::npos);
  EXPECT_EQ(written, Expected(program, {}));
  EXPECT_EQ(m_view.Messages(), (std::vector<std::string>{texts::kToolParamNotOwnLine,
                                                         "文件" + m_path + "已转换，节省约 1 秒"}));
}

}  // namespace
}  // namespace zarvel
