#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "cli_words.h"
#include "file_error_text.h"
#include "file_system.h"
#include "lift_risk_words.h"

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
  EXPECT_EQ(
      cli::WordsForCount("%s: %s lift of %s is risky to remove; not converted (--risky=refuse)",
                         "%s: %s lifts of %s are risky to remove; not converted (--risky=refuse)",
                         1, {"p.nc", "1", "3"}),
      "p.nc: 3 处抬刀中有 1 处删除有风险；未转换（--risky=refuse）");
  // A value is inserted as it is, "%s" in a file name too.
  EXPECT_EQ(cli::WordsWith("the backup suffix names a folder: %s", {"a/%s"}),
            "备份后缀包含文件夹：a/%s");
}

// The form of a sentence follows its count: English has two, Chinese one.
TEST_F(CliWordsTest, ACountChoosesTheFormOfItsSentence) {
  const char* kSingular = "kept %s risky lift:";
  const char* kPlural = "kept %s risky lifts:";
  const struct {
    const char* locale;
    std::uint64_t count;
    const char* words;
  } kCases[] = {
      {"C", 1, "kept 1 risky lift:"},
      {"C", 0, "kept 0 risky lifts:"},
      {"C", 2, "kept 2 risky lifts:"},
      {"zh_CN.UTF-8", 1, "保留了 1 处有风险的抬刀："},
      {"zh_CN.UTF-8", 2, "保留了 2 处有风险的抬刀："},
  };
  for (const auto& c : kCases) {
    Speak(c.locale);
    EXPECT_EQ(cli::WordsForCount(kSingular, kPlural, c.count, {std::to_string(c.count)}), c.words)
        << c.locale << " " << c.count;
  }
}

// Each kind's phrase: English under C, and under zh_CN the very words the
// dialog's question uses.
TEST_F(CliWordsTest, EachKindHasItsPhraseInEachLanguage) {
  for (const char* locale : {"C", "zh_CN.UTF-8"}) {
    Speak(locale);
    for (LiftRisk kind : kAllLiftRisks) {
      const std::string words = cli::Words(LiftRiskEnglish(kind));
      SCOPED_TRACE(std::string(locale) + " " + LiftRiskName(kind) + ": " + words);
      if (std::string(locale) == "C") {
        for (char c : words) EXPECT_GE(static_cast<signed char>(c), 0);
      } else {
        EXPECT_EQ(words, LiftRiskPhrase(kind));
      }
    }
  }
}

// What a script reads is English under any locale, the C library's cause
// of a file error too; people keep their language beside it.
TEST_F(CliWordsTest, EnglishWordsHoldWhateverTheLocale) {
  Speak("zh_CN.UTF-8");
  const FileError error{"p.nc", FileError::Code::kSystem, ENOENT, FileError::Kept::kNothing, ""};
  const cli::Said said = cli::SayBoth([&error] { return DescribeFileError(error); });
  EXPECT_EQ(said.people, "p.nc: 没有那个文件或目录");
  EXPECT_EQ(said.english, "p.nc: No such file or directory");
  {
    cli::EnglishWords english;
    EXPECT_STREQ(cli::Words("checks:"), "checks:");
    EXPECT_EQ(cli::WordsForCount("kept %s risky lift:", "kept %s risky lifts:", 2, {"2"}),
              "kept 2 risky lifts:");
  }
  EXPECT_STREQ(cli::Words("checks:"), "抬刀检查：");
}

}  // namespace
}  // namespace zarvel
