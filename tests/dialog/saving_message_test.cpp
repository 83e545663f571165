// The time saved in the dialog's converted message: its words, the machine
// it is for, and a profile file that could not be used.

#include <gtest/gtest.h>

#include "faulty_file_system.h"
#include "recording_view.h"
#include "saving_words.h"
#include "test_support.h"
#include "zarvel_dlg.h"

namespace zarvel {
namespace {

using test::Crlf;

// The time is rounded to whole seconds before it is split, so 59.6 becomes 60 and reads as one
// minute, not as 60 seconds. Zero seconds are dropped once there are minutes, but minutes are
// shown whenever there are hours, even 0. Hours do not turn into days: 90061 s is 25 h 1 min 1 s.
TEST(SavingWordsTest, DurationsInHoursMinutesAndSeconds) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.4, "0 秒"},
      {1.49, "1 秒"},
      {59.4, "59 秒"},
      {59.6, "1 分"},
      {72.003, "1 分 12 秒"},
      {3600, "1 小时 0 分"},
      {3725, "1 小时 2 分 5 秒"},
      {90061, "25 小时 1 分 1 秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(DurationText(c.seconds), c.text);
  }
}

TEST(SavingWordsTest, TheMessageSaysAboutHowLongAndWhyTheDefaultsHeld) {
  ProfileLoad loaded;
  loaded.status = ProfileLoad::Status::kLoaded;
  // The second number is the time in microseconds: 72003000 is 72.003 s. A saving that is not zero
  // but rounds to 0, such as 400000, is worded as less than a second.
  EXPECT_EQ(SavingText({120000, 72003000}, loaded), "，节省约 1 分 12 秒");
  EXPECT_EQ(SavingText({3000, 400000}, loaded), "，节省不到 1 秒");
  EXPECT_EQ(SavingText({}, loaded), "");  // no lift removed
  ProfileLoad malformed;
  malformed.status = ProfileLoad::Status::kMalformed;
  malformed.path = "/home/u/.config/zarvel/machine.conf";
  malformed.problem.line = 3;
  EXPECT_EQ(SavingText({1000, 2000000}, malformed),
            "，节省约 2 秒（机床参数文件 /home/u/.config/zarvel/machine.conf 第 3 行有误，"
            "按默认参数估算）");
  malformed.problem.line = 0;
  EXPECT_EQ(
      SavingText({1000, 2000000}, malformed),
      "，节省约 2 秒（机床参数文件 /home/u/.config/zarvel/machine.conf 有误，按默认参数估算）");
  ProfileLoad unreadable = malformed;
  unreadable.status = ProfileLoad::Status::kUnreadable;
  EXPECT_EQ(SavingText({1000, 2000000}, unreadable),
            "，节省约 2 秒（机床参数文件 /home/u/.config/zarvel/machine.conf 无法读取，"
            "按默认参数估算）");
}

TEST(SavingMessageDlgTest, TheConvertedMessageSaysTheTimeSavedOnTheMachineSet) {
  test::TempDir dir;
  test::RecordingView view;
  test::FaultyFileSystem fs;
  CZarvelDlg dlg{view, fs};
  dlg.OnInitDialog();
  // One plain lift: 60 mm up and 60 mm down; at 100 mm/min, 72 s and the
  // two ramps (0.0017 s each way).
  const std::string path = dir / "deep.nc";
  const std::string program =
      Crlf({"T0 (D6)", "G00Z50.", "G01Z-10.F100", "X1.", "G00Z50.", "Z-10.", "Z-12.", "M30"});
  MachineProfile slow;
  // In mm/min: 60 mm takes 36 s each way.
  slow.rapidZ = 100;
  ProfileLoad load;
  load.status = ProfileLoad::Status::kLoaded;
  dlg.SetMachineProfile(slow, load);
  for (const auto& [profile, said] :
       {std::pair{slow, "文件" + path + "已转换，节省约 1 分 12 秒"},
        // The default Z: 60 / 100 + 0.1 s twice.
        std::pair{MachineProfile(), "文件" + path + "已转换，节省约 1 秒"}}) {
    // The round before converted this file, so it is written again. The second round shows that a
    // new profile replaces the earlier one in the same dialog: 0.7 s twice is 1.4 s, said as 1.
    test::WriteFile(path, program);
    dlg.SetMachineProfile(profile, load);
    view.choices.push_back(path);
    dlg.OnBnClickedBrowse();
    // Cleared after the browse, so that the list compared below holds the convert's messages
    // alone.
    view.shown.clear();
    dlg.OnBnClickedConvert();
    EXPECT_EQ(view.Messages(), std::vector<std::string>{said});
  }
}

}  // namespace
}  // namespace zarvel
