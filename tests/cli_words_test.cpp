#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "cli_words.h"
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
  EXPECT_EQ(cli::CauseWords(std::string(kChangedSinceRead) + "; the original is kept in a.nc.bak"),
            std::string(kChangedSinceRead) + "; the original is kept in a.nc.bak");
}

// The file layer's phrases are looked up part by part; a name after "kept
// in" passes as it is, and a cause from the C library is left alone.
TEST_F(CliWordsTest, UnderZhCnTheFileLayersCausesAreChinese) {
  Speak("zh_CN.UTF-8");
  const struct {
    std::string cause;
    std::string words;
  } kCases[] = {
      {kChangedSinceRead, "读取之后已被其他程序修改"},
      {"changed by another program while it was written", "写入期间被其他程序修改"},
      {"every backup name up to this one is taken", "到此为止的备份文件名均已被占用"},
      {std::string(kChangedSinceRead) + "; the original is kept in 零件.nc.bak",
       "读取之后已被其他程序修改；原程序保留在 零件.nc.bak"},
      {"没有那个文件或目录; the converted program is kept in p.nc.converted.zarvel-Ab12Cd",
       "没有那个文件或目录；转换后的程序保留在 p.nc.converted.zarvel-Ab12Cd"},
      {kFileInUseCause, kFileInUseCause},
      {"a cause of no catalogue", "a cause of no catalogue"},
  };
  for (const auto& c : kCases) EXPECT_EQ(cli::CauseWords(c.cause), c.words) << c.cause;
}

// A translation may take the values in another order.
TEST_F(CliWordsTest, ValuesGoWhereTheTranslationPutsThem) {
  Speak("zh_CN.UTF-8");
  EXPECT_EQ(cli::WordsWith("%s: %s of %s lifts are risky to remove; not converted (--refuse-risky)",
                           {"p.nc", "1", "3"}),
            "p.nc: 3 处抬刀中有 1 处删除有风险；未转换（--refuse-risky）");
  // A value is inserted as it is, "%s" in a file name too.
  EXPECT_EQ(cli::WordsWith("the backup suffix names a folder: %s", {"a/%s"}),
            "备份后缀包含文件夹：a/%s");
}

}  // namespace
}  // namespace zarvel
