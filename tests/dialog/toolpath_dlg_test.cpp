// The system menu's 查看刀路: the browsed program's picture in a window of
// its own, and what it says without one.

#include <gtest/gtest.h>

#include "faulty_file_system.h"
#include "recording_view.h"
#include "test_support.h"
#include "zarvel_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Crlf;

// Lift 1 (line 5) feeds across at depth; lift 2 (line 9) plunges.
const std::string kProgram = Crlf({"T0 (D6)", "G00X0.Y0.", "G00Z50.", "G01Z-1.F100", "G00Z50.",
                                   "Z2.", "G01X10.", "G00Z50.", "Z2.", "Z-1.", "M30"});

class ToolpathDlgTest : public ::testing::Test {
 protected:
  ToolpathDlgTest() { m_dlg.OnInitDialog(); }

  test::TempDir m_dir;
  test::RecordingView m_view;
  test::FaultyFileSystem m_fs;
  CZarvelDlg m_dlg{m_view, m_fs};
};

TEST_F(ToolpathDlgTest, BeforeABrowseItAsksForAFile) {
  m_dlg.OnViewToolpath();
  EXPECT_EQ(m_view.Messages(), std::vector<std::string>{texts::kPictureNoProgram});
  EXPECT_TRUE(m_view.pictures.empty());
}

TEST_F(ToolpathDlgTest, AfterABrowseItShowsTheProgramWithItsLiftsAndChangesNothing) {
  const std::string path = m_dir / "part.nc";
  test::WriteFile(path, kProgram);
  m_view.choices.push_back(path);
  m_dlg.OnBnClickedBrowse();
  m_view.shown.clear();
  m_dlg.OnViewToolpath();
  EXPECT_TRUE(m_view.shown.empty());
  ASSERT_EQ(m_view.pictures.size(), 1u);
  EXPECT_EQ(m_view.pictureCaptions[0], std::string(texts::kPictureCaption) + " - " + path);
  const Drawing& picture = m_view.pictures[0];
  std::vector<std::string> texts;
  for (const DrawText& text : picture.texts) texts.push_back(text.text);
  const auto has = [&texts](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(path));  // the title
  EXPECT_TRUE(has(std::string(texts::kPictureKept) + ": 1"));
  EXPECT_TRUE(has(std::string(texts::kPictureRemoved) + ": 1"));
  EXPECT_TRUE(has("5"));   // the kept lift's line
  EXPECT_FALSE(has("8"));  // the removed one is not named
  // The dialog is as the browse left it, and converts as before.
  EXPECT_EQ(m_dlg.Path(), path);
  EXPECT_EQ(m_dlg.LiftCount(), "2");
  EXPECT_EQ(test::ReadFile(path), kProgram);
}

TEST_F(ToolpathDlgTest, AProgramThatCannotBeReadIsAFileError) {
  const std::string path = m_dir / "part.nc";
  test::WriteFile(path, kProgram);
  m_view.choices.push_back(path);
  m_dlg.OnBnClickedBrowse();
  m_view.shown.clear();
  m_fs.faults.failOpenForReading = path;
  m_dlg.OnViewToolpath();
  ASSERT_EQ(m_view.shown.size(), 1u);
  EXPECT_EQ(m_view.shown[0].kind, test::Shown::kFileException);
  EXPECT_EQ(m_view.shown[0].text, path);
  EXPECT_TRUE(m_view.pictures.empty());
}

}  // namespace
}  // namespace zarvel
