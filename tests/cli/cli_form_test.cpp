// --form: every way zarvel-cli writes or shows a conversion writes the lifts
// in the form chosen, and the check is the same in every form.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_run.h"
#include "diff_applier.h"
#include "engine_model_check.h"
#include "faulty_file_system.h"
#include "reference_model.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Its first lift (on line 7, after an N number) is plain: the tool goes on
// along Z alone. Its second is risky: the tool would cross in rapid at
// cutting depth, so a default conversion keeps it.
const std::string kProgram =
    Crlf({"T0 (D6)", "G00Z50.", "X0.Y0.", "Z2.", "G01Z-1.F300", "X5.", "N20G00Z50.", "Z2.",
          "G01Z-1.", "X6.", "G00Z50.", "Z2.", "G00X60.Y5.", "M30"});

struct Form {
  const char* option;
  LiftForm form;
};

constexpr Form kForms[] = {{"--form=apostrophe", LiftForm::kApostrophe},
                           {"--form=delete", LiftForm::kDelete},
                           {"--form=paren", LiftForm::kParen},
                           {"--form=semicolon", LiftForm::kSemicolon}};

// What converting gives in `form`, keeping the lifts `kept`.
std::string Converted(LiftForm form, const std::vector<std::uint32_t>& kept) {
  return test::model::Convert(kProgram, test::model::Analyse(kProgram), true, "p", kept, form)
      .program;
}

class CliFormTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  std::string Program() {
    const std::string path = m_dir / "part.nc";
    test::WriteFile(path, kProgram);
    for (const std::string& name : test::ListDir(m_dir.Path())) {
      if (name != "part.nc") std::remove((m_dir / name).c_str());
    }
    return path;
  }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliFormTest, EveryWayOfWritingFollowsTheForm) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.option);
    const std::string byDefault = Converted(f.form, {1});
    std::string path = Program();
    test::CliRun run = Run({f.option, path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::Printable(test::ReadFile(path)), test::Printable(byDefault));

    path = Program();
    run = Run({f.option, "--risky=remove", path});
    EXPECT_EQ(test::Printable(test::ReadFile(path)), test::Printable(Converted(f.form, {})));

    path = Program();
    run = Run({f.option, "--backup", path});
    EXPECT_EQ(test::ReadFile(path), byDefault);
    EXPECT_EQ(test::ReadFile(path + ".bak"), kProgram);

    path = Program();
    run = Run({f.option, "--keep-temp", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::Printable(test::ReadFile(path)), test::Printable(byDefault));
    EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"part.nc", "part.nc.temp"}));

    path = Program();
    run = Run({f.option, "--json", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFile(path), byDefault);
    EXPECT_NE(run.out.find("\"converted\":true"), std::string::npos) << run.out;

    path = Program();
    run = Run({f.option, "--diff", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFile(path), kProgram);
    std::string patched, error;
    ASSERT_TRUE(test::ApplyUnifiedDiff(kProgram, run.out, &patched, &error)) << error;
    EXPECT_EQ(test::Printable(patched), test::Printable(byDefault));
  }
}

// A lift is plain or risky whatever its form: the check's report is the same.
TEST_F(CliFormTest, TheCheckIsTheSameInEveryForm) {
  const std::string path = Program();
  const test::CliRun apostrophe = Run({"--check", "--json", path});
  ASSERT_EQ(apostrophe.status, 0) << apostrophe.err;
  EXPECT_NE(apostrophe.out.find("\"kind\":\"rapid-at-depth\""), std::string::npos);
  for (const Form& f : kForms) {
    const test::CliRun run = Run({f.option, "--check", "--json", path});
    EXPECT_EQ(run.out, apostrophe.out) << f.option;
    EXPECT_EQ(Run({f.option, "--check", path}).out, Run({"--check", path}).out) << f.option;
  }
  EXPECT_EQ(test::ReadFile(path), kProgram);
}

TEST_F(CliFormTest, UnknownFormsAreUsageErrors) {
  const std::string path = Program();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kCases[] = {
      {{"--form=comment", path},
       2,
       "zarvel-cli: --form takes apostrophe, delete, paren or semicolon, not 'comment'"},
      {{"--form", path},
       2,
       "zarvel-cli: --form takes apostrophe, delete, paren or semicolon, not ''"},
      {{"--form=Delete", path},
       2,
       "zarvel-cli: --form takes apostrophe, delete, paren or semicolon, not 'Delete'"},
      {{"--fo=delete", "--form=paren", path}, 0, ""},  // shortened; the last one counts
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  EXPECT_EQ(test::ReadFile(path), Converted(LiftForm::kParen, {1}));
}

}  // namespace
}  // namespace zarvel
