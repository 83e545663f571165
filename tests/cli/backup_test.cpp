// --backup: the original kept beside the converted program, never over a
// backup that exists, and nothing left of it when the conversion fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "faulty_file_system.h"
#include "file_report.h"
#include "file_stat.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

using test::StatOf;

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::path(::testing::TempDir()) /
            ("zarvel-backup-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_program = m_dir / "p.nc";
    test::WriteFile(m_program, kProgram);
  }
  void TearDown() override {
    if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
    std::filesystem::remove_all(m_dir);
  }

  cli::FileReport Convert(FileSystem& fs, const std::string& suffix = ".bak",
                          bool keepTemp = false) {
    cli::CliOptions options;
    options.backupSuffix = suffix;
    options.keepTemp = keepTemp;
    return cli::ProcessFile(fs, m_program, options);
  }

  std::vector<std::string> Listing() const { return test::ListDir(m_dir); }

  // The folder as a file system of `bytes` bytes of its own; false where
  // this machine may not mount one.
  bool MountSmallDisk(std::size_t bytes) {
    const std::string size = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", m_dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
    return m_mounted;
  }

  std::filesystem::path m_dir;
  std::string m_program;
  bool m_mounted = false;
};

// Which name the original goes to, with the names already taken.
TEST_F(BackupTest, TheOriginalGoesToTheFirstFreeNameAndNoBackupIsWrittenOver) {
  struct Case {
    std::vector<std::string> taken;
    std::string suffix;
    bool keepTemp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, ".bak", false, "p.nc.bak"},
      {{"p.nc.bak"}, ".bak", false, "p.nc.bak.1"},
      {{"p.nc.bak", "p.nc.bak.1"}, ".bak", false, "p.nc.bak.2"},
      {{"p.nc.bak"}, ".orig", false, "p.nc.orig"},
      {{"p.nc.bak"}, ".bak", true, "p.nc.bak.1"},  // the marking way of --keep-temp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    test::WriteFile(m_program, kProgram);
    for (const std::string& name : c.taken) test::WriteFile(m_dir / name, "older backup " + name);
    const ino_t original = StatOf(m_program).st_ino;

    LocalFileSystem fs;
    const cli::FileReport report = Convert(fs, c.suffix, c.keepTemp);
    ASSERT_TRUE(report.converted) << report.error.value_or("");
    EXPECT_EQ(report.backup, m_dir / c.expected);
    EXPECT_EQ(test::ReadFile(m_program), kConverted);
    EXPECT_EQ(test::ReadFile(m_dir / c.expected), kProgram);
    // No copy: the original's own file, now under the backup's name alone.
    EXPECT_EQ(StatOf(m_dir / c.expected).st_ino, original);
    EXPECT_EQ(StatOf(m_dir / c.expected).st_nlink, 1u);
    for (const std::string& name : c.taken) {
      EXPECT_EQ(test::ReadFile(m_dir / name), "older backup " + name);
    }
  }
}

TEST_F(BackupTest, NothingIsKeptWhenNothingIsConverted) {
  const std::string plain = Crlf({"%", "G01X5.", "M30"});
  test::WriteFile(m_program, plain);
  LocalFileSystem fs;
  const cli::FileReport report = Convert(fs);
  EXPECT_FALSE(report.converted);
  EXPECT_EQ(report.backup, "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"p.nc"});
}

// Where the file system gives no second names, and for a program that has
// other names (it is rewritten in its own file), the backup is a copy.
TEST_F(BackupTest, TheBackupIsACopyWhereNoSecondNameCanBeGiven) {
  test::FaultyFileSystem noLinks;
  noLinks.faults.failAddName =
      FileError{"", FileError::Code::kNoLinks, EPERM, FileError::Kept::kNothing, ""};
  test::WriteFile(m_dir / "p.nc.bak", "older");
  const cli::FileReport report = Convert(noLinks);
  ASSERT_TRUE(report.converted) << report.error.value_or("");
  EXPECT_EQ(test::ReadFile(m_dir / "p.nc.bak.1"), kProgram);
  EXPECT_EQ(test::ReadFile(m_dir / "p.nc.bak"), "older");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p.nc", "p.nc.bak", "p.nc.bak.1"}));

  const std::string other = m_dir / "other.nc";
  test::WriteFile(m_program, kProgram);
  ASSERT_EQ(::link(m_program.c_str(), other.c_str()), 0);
  LocalFileSystem fs;
  ASSERT_TRUE(Convert(fs, ".orig").converted);
  EXPECT_EQ(test::ReadFile(m_program), kConverted);
  EXPECT_EQ(test::ReadFile(other), kConverted);  // still the program's other name
  EXPECT_EQ(test::ReadFile(m_dir / "p.nc.orig"), kProgram);
  EXPECT_NE(StatOf(m_dir / "p.nc.orig").st_ino, StatOf(m_program).st_ino);
}

// Where the file system has neither hard links nor a rename that never
// replaces (FAT, some shares), the backup is made at its free name, which
// is created only where it does not exist: a copy, with what the program
// is, which no later run takes for a leftover.
TEST_F(BackupTest, WithoutLinksOrRenameWithoutReplaceTheBackupIsMadeAtItsName) {
  ASSERT_EQ(::chmod(m_program.c_str(), 0640), 0);
  test::WriteFile(m_dir / "p.nc.bak", "older");
  {
    test::FaultyFileSystem bare;
    const FileError noLinks{"", FileError::Code::kNoLinks, EPERM, FileError::Kept::kNothing, ""};
    bare.faults.failAddName = noLinks;
    bare.faults.failMoveToFreeName = noLinks;
    const cli::FileReport report = Convert(bare);
    ASSERT_TRUE(report.converted) << report.error.value_or("");
    EXPECT_EQ(report.backup, m_dir / "p.nc.bak.1");
  }
  LocalFileSystem later;
  later.RemoveLeftovers(m_program);
  EXPECT_EQ(test::ReadFile(m_program), kConverted);
  EXPECT_EQ(test::ReadFile(m_dir / "p.nc.bak.1"), kProgram);
  EXPECT_EQ(StatOf(m_dir / "p.nc.bak.1").st_mode & 07777, 0640u);
  EXPECT_EQ(test::ReadFile(m_dir / "p.nc.bak"), "older");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p.nc", "p.nc.bak", "p.nc.bak.1"}));
}

// Every failure around the backup leaves the program as it was and no file
// of the run behind, and names the file and the cause.
TEST_F(BackupTest, AFailedBackupOrReplaceLeavesTheProgramAndNoBackup) {
  struct Case {
    const char* name;
    std::function<void(test::FaultyFileSystem::Faults&)> inject;
    std::string errorPath;
  };
  const std::vector<Case> cases = {
      {"link fails for lack of space",
       [](auto& f) {
         f.failAddName =
             FileError{"", FileError::Code::kSystem, ENOSPC, FileError::Kept::kNothing, ""};
       },
       "p.nc.bak"},
      {"copy cannot be named",
       [](auto& f) {
         f.failAddName =
             FileError{"", FileError::Code::kNoLinks, EPERM, FileError::Kept::kNothing, ""};
         f.failMoveToFreeName =
             FileError{"", FileError::Code::kSystem, ENOSPC, FileError::Kept::kNothing, ""};
       },
       "p.nc.bak"},
      {"replace fails after the backup", [](auto& f) { f.failReplace = true; }, "p.nc"},
      // Its own file, which the backup's name shares, is touched: that name
      // holds no original and goes too.
      {"the program is changed in place after the backup",
       [this](auto& f) {
         f.beforeReplace = [this] {
           const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
           ::utimensat(AT_FDCWD, m_program.c_str(), times, 0);
         };
       },
       "p.nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FaultyFileSystem fs;
    c.inject(fs.faults);
    const cli::FileReport report = Convert(fs);
    EXPECT_FALSE(report.converted);
    EXPECT_EQ(report.backup, "");
    EXPECT_EQ(report.error.value_or("").rfind(m_dir / c.errorPath, 0), 0u)
        << report.error.value_or("");
    EXPECT_EQ(test::ReadFile(m_program), kProgram);
    EXPECT_EQ(Listing(), std::vector<std::string>{"p.nc"});
  }
}

// A real disk too small: for the new program, or for a copy of the old one.
TEST_F(BackupTest, OnAFullDiskNothingIsLost) {
  std::string big;
  for (int i = 0; i < 6000; ++i) big += Crlf({"G01X1.Y2.", "G00Z50.", "Z2."});  // ~130 KB
  big = Crlf({"%", "G00Z50."}) + big;
  if (!MountSmallDisk(160 << 10)) GTEST_SKIP() << "no tmpfs mount here: " << std::strerror(errno);
  test::WriteFile(m_program, big);

  LocalFileSystem fs;
  cli::FileReport report = Convert(fs);  // the new program does not fit beside the old
  EXPECT_FALSE(report.converted);
  EXPECT_NE(report.error.value_or("").find(std::strerror(ENOSPC)), std::string::npos)
      << report.error.value_or("");
  EXPECT_EQ(test::ReadFile(m_program), big);
  EXPECT_EQ(Listing(), std::vector<std::string>{"p.nc"});

  // It fits, but a copy of the original, for a program with two names, not.
  const std::string small = big.substr(0, 60 << 10);
  test::WriteFile(m_program, small);
  ASSERT_EQ(::link(m_program.c_str(), (m_dir / "other.nc").c_str()), 0);
  test::WriteFile(m_dir / "filler", std::string(60 << 10, 'x'));
  report = Convert(fs);
  EXPECT_FALSE(report.converted);
  EXPECT_EQ(report.error.value_or("").rfind(m_dir / "p.nc.bak", 0), 0u)
      << report.error.value_or("");
  EXPECT_EQ(test::ReadFile(m_program), small);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"filler", "other.nc", "p.nc"}));
}

// A folder the runner may not write in: nothing can be made beside the
// program, so it is not converted and nothing is kept.
TEST_F(BackupTest, AReadOnlyFolderRefusesTheConversion) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  ASSERT_EQ(::chown(m_program.c_str(), 5678, 5678), 0);
  ASSERT_EQ(::chown(m_dir.c_str(), 5678, 5678), 0);
  ASSERT_EQ(::chmod(m_dir.c_str(), 0555), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(5678) != 0 || ::setuid(5678) != 0) ::_exit(3);
    LocalFileSystem fs;
    const cli::FileReport report = Convert(fs);
    const std::string expected = m_program + ": " + std::strerror(EACCES);
    ::_exit(!report.converted && report.error == expected && report.backup.empty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(m_dir.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadFile(m_program), kProgram);
  EXPECT_EQ(Listing(), std::vector<std::string>{"p.nc"});
}

// A program with two names is kept by a copy; where the first free name
// would go, a backup that holds the program byte for byte already (left by
// a run stopped before its replace) is the backup, as it is. Any other file
// there keeps its name, and the copy takes the next.
TEST_F(BackupTest, ABackupThatHoldsTheProgramAlreadyIsTheBackupOfAProgramWithTwoNames) {
  struct Case {
    const char* what;
    std::string atBak;  // what p.nc.bak holds before the run
    std::vector<std::string> after;
    const char* backup;
  };
  const Case cases[] = {
      {"the program byte for byte", kProgram, {"p.nc", "p.nc.bak", "twin.nc"}, "p.nc.bak"},
      {"another file",
       kProgram + "M30\r\n",
       {"p.nc", "p.nc.bak", "p.nc.bak.1", "twin.nc"},
       "p.nc.bak.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Listing()) std::filesystem::remove(m_dir / name);
    test::WriteFile(m_program, kProgram);
    ASSERT_EQ(::link(m_program.c_str(), (m_dir / "twin.nc").c_str()), 0);
    test::WriteFile(m_dir / "p.nc.bak", c.atBak);
    test::TempDir state;
    LocalFileSystem fs(state / "ledger");
    const cli::FileReport report = Convert(fs);
    EXPECT_TRUE(report.converted);
    EXPECT_EQ(report.backup, m_dir / c.backup);
    EXPECT_EQ(Listing(), c.after);
    EXPECT_EQ(test::ReadFile(m_dir / "twin.nc"), kConverted);
    EXPECT_EQ(test::ReadFile(m_dir / "p.nc.bak"), c.atBak);
    EXPECT_EQ(test::ReadFile(m_dir / c.backup), kProgram);
  }
}

}  // namespace
}  // namespace zarvel
