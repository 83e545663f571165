// --backup takes its suffix only after "=": the names after a bare --backup
// are programs, relative or absolute, two or three of them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

// Runs zarvel-cli with the test's folder as the working folder.
class BackupOptionTest : public ::testing::Test {
 protected:
  // The relative names in the tests, such as jobs/a.nc, resolve only after the chdir; the old
  // folder is saved first so that TearDown can return to it.
  void SetUp() override {
    ASSERT_NE(::getcwd(m_cwd, sizeof m_cwd), nullptr);
    ASSERT_EQ(::mkdir((m_dir / "jobs").c_str(), 0755), 0);
    ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
  }
  // The working folder belongs to the whole process, so it is put back for later tests, and before
  // the members, m_dir among them, are destroyed.
  void TearDown() override { ASSERT_EQ(::chdir(m_cwd), 0); }

  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }

  char m_cwd[4096] = {};
  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

// Each case converts its programs in one run. Were a bare --backup to take the next name as its
// suffix, that program would stay unconverted and the listing would differ.
TEST_F(BackupOptionTest, TheNamesAfterABareBackupAreAllConverted) {
  const std::string abs = m_dir.Path() + "/jobs/";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> programs;  // in jobs/
    std::string suffix;
  } cases[] = {
      {"two relative", {"--backup", "jobs/a.nc", "jobs/b.nc"}, {"a.nc", "b.nc"}, ".bak"},
      {"three absolute",
       {"--backup", abs + "a.nc", abs + "b.nc", abs + "c.nc"},
       {"a.nc", "b.nc", "c.nc"},
       ".bak"},
      {"three, suffix given",
       {"--backup=.orig", "jobs/a.nc", abs + "b.nc", "jobs/c.nc"},
       {"a.nc", "b.nc", "c.nc"},
       ".orig"},
      {"suffix last", {"jobs/a.nc", "jobs/b.nc", "--backup"}, {"a.nc", "b.nc"}, ".bak"},
      {"with --refuse-risky",
       {"--refuse-risky", "--backup", "jobs/a.nc", "jobs/b.nc"},
       {"a.nc", "b.nc"},
       ".bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected;
    for (const std::string& name : c.programs) {
      test::WriteFile(m_dir / ("jobs/" + name), kProgram);
      expected.push_back(name);
      // For "two relative" this gives a.nc, a.nc.bak, b.nc and b.nc.bak.
      expected.push_back(name + c.suffix);
    }
    // The vectors are compared element by element, so the order matters.
    std::sort(expected.begin(), expected.end());
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing the whole folder also catches a stray file or a backup under another name.
    EXPECT_EQ(test::ListDir(m_dir / "jobs"), expected);
    // The cases share jobs/, so both files of each program are removed after their check; a
    // leftover would spoil the next case's listing.
    for (const std::string& name : c.programs) {
      EXPECT_EQ(test::ReadFile(m_dir / ("jobs/" + name)), kConverted) << name;
      EXPECT_EQ(test::ReadFile(m_dir / ("jobs/" + name + c.suffix)), kProgram) << name;
      ::unlink((m_dir / ("jobs/" + name)).c_str());
      ::unlink((m_dir / ("jobs/" + name + c.suffix)).c_str());
    }
  }
}

// Covers a suffix that is empty, one with a slash inside and one that is only a slash. Each must
// end with status 2 and a message that mentions the suffix.
TEST_F(BackupOptionTest, AnEmptyOrFolderSuffixIsAUsageError) {
  test::WriteFile(m_dir / "jobs/a.nc", kProgram);
  for (const char* option : {"--backup=", "--backup=x/y", "--backup=/"}) {
    SCOPED_TRACE(option);
    const test::CliRun run = Run({option, "jobs/a.nc"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("suffix"), std::string::npos) << run.err;
  }
  // The program is written once, before the loop, so this shows that none of the three runs
  // converted it or left a backup.
  EXPECT_EQ(test::ReadFile(m_dir / "jobs/a.nc"), kProgram);
  EXPECT_EQ(test::ListDir(m_dir / "jobs"), std::vector<std::string>{"a.nc"});
}

}  // namespace
}  // namespace zarvel
