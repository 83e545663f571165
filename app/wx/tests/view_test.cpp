// The small conversions of the GTK view and the built-in icon.
#include <gtest/gtest.h>

#include "app_icon.h"
#include "zarvel_wx_view.h"

namespace zarvel {
namespace {

TEST(WildcardOfTest, MatchesThePatternInEitherCase) {
  struct Case {
    const char* description;
    const char* pattern;
    const char* wildcard;
  };
  for (Case c : {Case{"NC数控文件 (*.nc)", "*.nc", "NC数控文件 (*.nc)|*.[nN][cC]"},
                 Case{"A (*.a)", "*.a;*.b1", "A (*.a)|*.[aA];*.[bB]1"},
                 Case{"零件", "*.零件", "零件|*.零件"}}) {
    EXPECT_EQ(WildcardOf(c.description, c.pattern), wxString::FromUTF8(c.wildcard)) << c.pattern;
  }
}

TEST(FileErrorTextTest, IsHeadingPathAndCauseOnLinesOfTheirOwn) {
  FileError error;
  FailWith(&error, "/jobs/零件.nc", FileError::Code::kSystem, EACCES);
  // The cause is taken from SystemErrorText rather than written out, so the check does not depend
  // on the system's wording.
  EXPECT_EQ(FileErrorText(error), "访问文件时出错：\n/jobs/零件.nc\n" + SystemErrorText(EACCES));
  FailWith(&error, "/jobs/零件.nc", FileError::Code::kInUse);
  EXPECT_EQ(FileErrorText(error), "访问文件时出错：\n/jobs/零件.nc\n文件正在被其他程序使用");
}

TEST(FolderOfTest, IsThePathWithoutTheFileName) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // The root keeps its slash, and a bare file name has no folder.
  for (Case c :
       {Case{"/jobs/零件/part.nc", "/jobs/零件"}, Case{"/part.nc", "/"}, Case{"part.nc", ""}}) {
    EXPECT_EQ(FolderOf(wxString::FromUTF8(c.path)), wxString::FromUTF8(c.folder)) << c.path;
  }
}

TEST(AppIconTest, CarriesTheIconInTwoSizes) {
  wxIconBundle icons = LoadAppIcons();
  // Must hold before the icons are fetched by index.
  ASSERT_EQ(icons.GetIconCount(), 2u);
  EXPECT_EQ(icons.GetIconByIndex(0).GetWidth(), 48);
  EXPECT_EQ(icons.GetIconByIndex(1).GetWidth(), 256);
}

TEST(AppIconTest, ScalesToTheAskedSize) {
  // 48 is the width of a built-in icon; 20 and 32 match neither and need scaling.
  for (int size : {20, 32, 48}) {
    wxBitmap bitmap = AppIconBitmap(size);
    ASSERT_TRUE(bitmap.IsOk()) << size;
    EXPECT_EQ(bitmap.GetSize(), wxSize(size, size));
  }
}

}  // namespace
}  // namespace zarvel
