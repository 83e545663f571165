// A backup holds the original alone or does not exist, whichever way a run
// ends: it is never left as a second name of a program that is written in
// place (a sticky folder of another user, an append-only folder, a kill
// between the second name and the rename).

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "child_process.h"
#include "file_report.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();
using test::AsNobody;
using test::kNobody;
constexpr uid_t kDaemon = 1;

nlink_t LinksOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_nlink;
}

class BackupSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = m_dir / "p.nc";
    test::WriteFile(m_program, kProgram);
  }
  cli::FileReport Convert(FileSystem& fs, const std::string& suffix) {
    cli::CliOptions options;
    options.backupSuffix = suffix;
    return cli::ProcessFile(fs, m_program, options);
  }
  std::string Ledger() const { return m_state / "ledger"; }

  test::TempDir m_dir;
  test::TempDir m_state;
  std::string m_program;
};

TEST_F(BackupSafetyTest, InAStickyFolderOfAnotherUserNoBackupStaysASecondName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  ASSERT_EQ(::chmod(m_dir.Path().c_str(), 01777), 0);
  ASSERT_EQ(::chown(m_program.c_str(), kDaemon, kDaemon), 0);
  ASSERT_EQ(::chmod(m_program.c_str(), 0666), 0);
  const std::string ledger = m_dir / "ledger";  // one nobody may write
  const int status = AsNobody([&] {
    LocalFileSystem fs(ledger);
    return Convert(fs, ".bak").converted ? 0 : 1;
  });
  EXPECT_EQ(status, 1);  // the sticky folder refuses nobody the rename
  EXPECT_EQ(test::ReadFile(m_program), kProgram);
  EXPECT_EQ(LinksOf(m_program), 1u);
  EXPECT_FALSE(test::Exists(m_program + ".bak"));
}

TEST_F(BackupSafetyTest, AnAppendOnlyFolderIsRefusedBeforeAnythingIsMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mark a folder append-only";
  const int folder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no file flags here";
  flags |= FS_APPEND_FL;
  if (::ioctl(folder, FS_IOC_SETFLAGS, &flags) != 0) GTEST_SKIP() << "no append-only folders";
  LocalFileSystem fs(Ledger());
  const cli::FileReport report = Convert(fs, ".bak");
  const std::vector<std::string> listing = test::ListDir(m_dir.Path());
  flags &= ~FS_APPEND_FL;
  ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
  ::close(folder);
  EXPECT_FALSE(report.converted);
  EXPECT_EQ(listing, std::vector<std::string>{"p.nc"});
  EXPECT_EQ(test::ReadFile(m_program), kProgram);
  EXPECT_EQ(LinksOf(m_program), 1u);
}

// Killed between the second name and the rename: the next run takes the
// name away again before it looks at the program, which then has one name
// and is replaced as usual.
TEST_F(BackupSafetyTest, ASecondNameLeftByAKillGoesBeforeTheNextRun) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    LocalFileSystem fs(Ledger());
    FileIdentity identity;
    fs.Identify(m_program, &identity, nullptr);
    fs.AddName(m_program, identity, m_program + ".bak", nullptr);
    ::kill(::getpid(), SIGKILL);
  }
  ::waitpid(pid, nullptr, 0);
  ASSERT_EQ(LinksOf(m_program), 2u);
  LocalFileSystem fs(Ledger());
  EXPECT_TRUE(Convert(fs, "").converted);
  EXPECT_FALSE(test::Exists(m_program + ".bak"));
  EXPECT_EQ(test::ReadFile(m_program), kConverted);
  EXPECT_EQ(LinksOf(m_program), 1u);
}

}  // namespace
}  // namespace zarvel
