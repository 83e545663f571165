// Files handed to the dialog from outside (command line, drop): the first is
// browsed exactly as a browse of it would be.
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "faulty_file_system.h"
#include "open_files.h"
#include "recording_view.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Crlf;
using test::Shown;

const std::string kProgram = Crlf({"T0 (D6)", "G00Z50.", "X1.", "G00Z50.", "Z2.", "M30"});

// What a dialog showed and kept after one way of choosing files.
struct Outcome {
  std::vector<Shown> shown;
  std::map<int, std::string> fields;
  std::string path, tempPath, liftCount;
};

class OpenFilesTest : public ::testing::Test {
 protected:
  std::string Program(const std::string& name, const std::string& bytes = kProgram) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }
  static Outcome Record(const test::RecordingView& view, const CZarvelDlg& dlg) {
    return {view.shown, view.fields, dlg.Path(), dlg.TempPath(), dlg.LiftCount()};
  }
  // The outcome of handing `paths` to a fresh dialog.
  static Outcome Opened(const std::vector<std::string>& paths) {
    test::RecordingView view;
    test::FaultyFileSystem fs;
    CZarvelDlg dlg(view, fs);
    dlg.OnInitDialog();
    BrowseFirstFile(dlg, view, paths);
    EXPECT_TRUE(view.filters.empty()) << "no file dialog";
    return Record(view, dlg);
  }
  // The outcome of choosing `path` with the browse button of a fresh dialog.
  static Outcome Browsed(const std::string& path) {
    test::RecordingView view;
    test::FaultyFileSystem fs;
    CZarvelDlg dlg(view, fs);
    dlg.OnInitDialog();
    view.choices.push_back(path);
    dlg.OnBnClickedBrowse();
    return Record(view, dlg);
  }
  static void ExpectSame(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.fields, b.fields);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.tempPath, b.tempPath);
    EXPECT_EQ(a.liftCount, b.liftCount);
  }

  test::TempDir m_dir;
};

TEST_F(OpenFilesTest, OneFileIsBrowsedAsTheBrowseButtonWould) {
  // A program, an empty file (refused by the size gate) and a missing file.
  const std::vector<std::string> cases = {Program("part.nc"), Program("empty.nc", ""),
                                          m_dir / "missing.nc"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const Outcome browsed = Browsed(path);
    std::remove((path + ".temp").c_str());
    ExpectSame(Opened({path}), browsed);
  }
  EXPECT_EQ(Opened({cases[0]}).liftCount, "1");
  EXPECT_TRUE(test::Exists(cases[0] + ".temp"));
}

TEST_F(OpenFilesTest, OfSeveralFilesOnlyTheFirstIsBrowsedAndTheUserIsToldSo) {
  const std::string first = Program("first.nc");
  const std::string second = Program("second.nc");
  const Outcome outcome = Opened({first, second});

  ASSERT_EQ(outcome.shown.size(), 1u);
  EXPECT_EQ(outcome.shown[0], (Shown{Shown::kMessage, texts::kOnlyFirstFile, "", true}));
  EXPECT_EQ(outcome.path, first);
  EXPECT_EQ(outcome.fields.at(IDC_PATH), first);
  EXPECT_EQ(outcome.liftCount, "1");
  EXPECT_TRUE(test::Exists(first + ".temp"));
  EXPECT_FALSE(test::Exists(second + ".temp"));
}

TEST_F(OpenFilesTest, NoFilesChangeNothing) {
  const Outcome outcome = Opened({});
  EXPECT_TRUE(outcome.shown.empty());
  EXPECT_TRUE(outcome.fields.empty());
  EXPECT_EQ(outcome.path, "");
}

}  // namespace
}  // namespace zarvel
