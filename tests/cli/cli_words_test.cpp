#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "cli_words.h"
#include "file_error_text.h"
#include "file_system.h"

namespace zarvel {
namespace {

// zarvel-cli's words under a locale, with the catalogues of the build tree
// (found beside the test program as beside zarvel-cli). Each test runs in a
// process of its own.
class CliWordsTest : public ::testing::Test {
 protected:
  void Speak(const char* locale) {
    ::setenv("LC_ALL", locale, 1);
    ::unsetenv("LANGUAGE");
    cli::StartWords();
    if (std::string(locale) != "C" && std::setlocale(LC_MESSAGES, nullptr) != std::string(locale)) {
      GTEST_SKIP() << locale << " is not generated here (scripts/install-deps)";
    }
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LC_ALL");
  }
};

TEST_F(CliWordsTest, UnderCEveryTextIsItsEnglish) {
  Speak("C");
  EXPECT_STREQ(cli::Words("checks:"), "checks:");
  EXPECT_EQ(cli::WordsWith("%s cannot be combined with %s", {"--diff", "--json"}),
            "--diff cannot be combined with --json");
  FileError error{"a.nc", FileError::Code::kChanged, 0, FileError::Kept::kOriginal, "a.nc.bak"};
  EXPECT_EQ(FileErrorCause(error),
            "changed by another program since it was read; the original is kept in a.nc.bak");
}

// A file error is worded from its code: our own causes from the catalogue,
// a name after "kept in" as it is, and the C library's cause in the
// locale's language.
TEST_F(CliWordsTest, UnderZhCnTheCausesOfFileErrorsAreChinese) {
  Speak("zh_CN.UTF-8");
  using Code = FileError::Code;
  using Kept = FileError::Kept;
  const struct {
    FileError error;
    std::string words;
  } kCases[] = {
      {{"p.nc", Code::kChanged, 0, Kept::kNothing, ""}, "读取之后已被其他程序修改"},
      {{"p.nc", Code::kChangedWhileWritten, 0, Kept::kNothing, ""}, "写入期间被其他程序修改"},
      {{"p.nc", Code::kAllNamesTaken, 0, Kept::kNothing, ""}, "到此为止的备份文件名均已被占用"},
      {{"p.nc", Code::kInUse, 0, Kept::kNothing, ""}, "文件正在被其他程序使用"},
      {{"p.nc", Code::kChanged, 0, Kept::kOriginal, "零件.nc.bak"},
       "读取之后已被其他程序修改；原程序保留在 零件.nc.bak"},
      {{"p.nc", Code::kSystem, ENOENT, Kept::kConverted, "p.nc.converted.zarvel-Ab12Cd"},
       "没有那个文件或目录；转换后的程序保留在 p.nc.converted.zarvel-Ab12Cd"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FileErrorCause(c.error), c.words) << c.words;
}

// A translation may take the values in another order.
TEST_F(CliWordsTest, ValuesGoWhereTheTranslationPutsThem) {
  Speak("zh_CN.UTF-8");
  EXPECT_EQ(cli::WordsWith("%s: %s of %s lifts are risky to remove; not converted (--risky=refuse)",
                           {"p.nc", "1", "3"}),
            "p.nc: 3 处抬刀中有 1 处删除有风险；未转换（--risky=refuse）");
  // A value is inserted as it is, "%s" in a file name too.
  EXPECT_EQ(cli::WordsWith("the backup suffix names a folder: %s", {"a/%s"}),
            "备份后缀包含文件夹：a/%s");
}

}  // namespace
}  // namespace zarvel
