// A program that looks converted already is converted only when asked.

#include <gtest/gtest.h>

#include "cli_run.h"
#include "test_support.h"

namespace zarvel {
namespace {

// Converted again, the lift left after the first conversion goes too, so
// a second pass shows in the bytes.
const std::string kProgram = test::ProgramASecondPassChanges();

// zarvel-cli's exit status; what it wrote, both streams, to *said.
int RunCli(FileSystem& fs, const std::vector<std::string>& args, std::string* said) {
  const test::CliRun run = test::RunCliOn(fs, args);
  *said = run.out + run.err;
  return run.status;
}

// Kept without an ending, since three different ones follow it: kLeft, a line break, or the
// closing quote of the JSON hint.
constexpr char kNote[] =
    "looks converted already: a line begins with ', as a removed lift leaves it";
constexpr char kLeft[] = "; left as it is (--again converts it anyway)";

// Each case starts from the bytes of one conversion in a folder of its own, so the file's bytes
// afterwards show whether a second pass ran, and the folder's listing shows what that run alone
// left there.
TEST(LooksConvertedTest, AConvertedProgramIsConvertedAgainOnlyWithAgain) {
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  test::TempDir reference;
  const test::ConvertedOnceAndTwice converted = test::ConvertOnceAndTwice(fs, reference);
  EXPECT_EQ(converted.firstSaid.find("looks converted"), std::string::npos) << converted.firstSaid;
  std::string said;

  const struct {
    std::vector<std::string> options;
    bool convertedAgain;
    bool leftAsItIs;  // the note says so
  } cases[] = {
      {{}, false, true},
      {{"--keep-temp"}, false, true},
      {{"--risky=remove"}, false, true},
      {{"--backup"}, false, true},
      {{"--check"}, false, false},
      {{"--dry-run"}, false, false},
      {{"--diff"}, false, false},
      {{"--again"}, true, false},
      {{"--again", "--keep-temp"}, true, false},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& option : c.options) what += option + " ";
    SCOPED_TRACE(what);
    test::TempDir dir;
    const std::string path = dir / "p.nc";
    test::WriteFile(path, converted.once);
    std::vector<std::string> args = c.options;
    args.push_back(path);
    ASSERT_EQ(RunCli(fs, args, &said), 0);
    EXPECT_EQ(test::ReadFile(path), c.convertedAgain ? converted.twice : converted.once);
    // With "\n" the note has to end its line right there, so a check, a dry run, a diff or --again
    // fails here if it also claims the program was left as it is.
    EXPECT_NE(said.find(std::string(kNote) + (c.leftAsItIs ? kLeft : "\n")), std::string::npos)
        << said;
    const std::size_t files = test::ListDir(dir.Path()).size();
    // The order of the operands matters: the first case has no options, and back() on an empty
    // vector is undefined. Its convertedAgain is false, so back() is not reached. Only {"--again",
    // "--keep-temp"} expects two files; --keep-temp alone expects one.
    const bool keepsMore = c.convertedAgain && c.options.back() == "--keep-temp";
    EXPECT_EQ(files, keepsMore ? 2u : 1u) << "nothing is left beside a program left as it is";
  }
}

TEST(LooksConvertedTest, JsonSaysWhetherAProgramLooksConverted) {
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  test::TempDir dir;
  const std::string fresh = dir / "fresh.nc";
  const std::string done = dir / "done.nc";
  test::WriteFile(fresh, kProgram);
  test::WriteFile(done, kProgram);
  std::string said;
  // Both files start with the same bytes, so only this conversion sets them apart. The next run
  // replaces what said holds, so the searches below see the JSON report alone.
  ASSERT_EQ(RunCli(fs, {done}, &said), 0);
  ASSERT_EQ(RunCli(fs, {"--json", "--check", fresh, done}, &said), 0);
  EXPECT_NE(said.find("\"looks_converted\":false"), std::string::npos) << said;
  EXPECT_NE(said.find("\"looks_converted\":true"), std::string::npos) << said;
  EXPECT_NE(said.find(std::string("\"hint\":\"") + kNote + "\""), std::string::npos) << said;
}

}  // namespace
}  // namespace zarvel
