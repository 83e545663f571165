// The ledgers are obeyed only where nobody but the runner could have
// written them, and the state folder is never made in another user's home.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "child_process.h"
#include "cli_main.h"
#include "file_report.h"
#include "ledger_entry.h"
#include "noted_entry.h"
#include "test_support.h"

namespace zarvel {
namespace {

constexpr uid_t kDaemon = 1;

// The fresh-file entry that names `path` as the file it is now.
LedgerEntry FreshEntryFor(const std::string& path) {
  return test::NotedEntry(LedgerEntry::Kind::kFresh, path);
}

struct PlantedLedger {
  const char* what;
  uid_t folderOwner;
  mode_t folderMode;
  uid_t ledgerOwner;
  mode_t ledgerMode;
  bool obeyed;
};

// A ledger of an ended run names the runner's own file as a leftover: it
// goes only when the folder and the ledger are the runner's alone.
TEST(StateFolderTest, ALedgerAnotherUserCouldHaveWrittenIsNotObeyed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const PlantedLedger cases[] = {
      {"the runner's own", 0, 0700, 0, 0600, true},
      {"a folder of another user", kDaemon, 0700, kDaemon, 0600, false},
      {"a folder others may write", 0, 0777, 0, 0600, false},
      {"a folder its group may write", 0, 0770, 0, 0600, false},
      {"a ledger of another user", 0, 0700, kDaemon, 0600, false},
      {"a ledger others may write", 0, 0700, 0, 0666, false},
  };
  for (const PlantedLedger& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::TempDir state;
    const std::string victim = dir / "root-only.nc";
    test::WriteFile(victim, "G00Z5.\r\n");
    const std::string folder = state / "zarvel";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string ledger = folder + "/zarvel-1-dead01.ledger";
    test::WriteFile(ledger, FormatLedgerEntry(FreshEntryFor(victim)));
    ASSERT_EQ(::chown(ledger.c_str(), c.ledgerOwner, c.ledgerOwner), 0);
    ASSERT_EQ(::chmod(ledger.c_str(), c.ledgerMode), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

    LocalFileSystem fs(folder);
    fs.RemoveLeftovers(dir / "p.nc");
    EXPECT_EQ(test::Exists(victim), !c.obeyed);
    EXPECT_EQ(test::Exists(ledger), !c.obeyed);
  }
}

// A folder on the way that another user may rename things in could be
// swapped for one of theirs: the folder below it is not trusted either.
TEST(StateFolderTest, AFolderOnTheWayThatOthersMayWriteMakesTheLedgersUntrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  test::TempDir dir;
  test::TempDir state;
  const std::string victim = dir / "root-only.nc";
  test::WriteFile(victim, "G00Z5.\r\n");
  const std::string above = state / "shared";
  const std::string folder = above + "/zarvel";
  ASSERT_EQ(::mkdir(above.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(above.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  test::WriteFile(folder + "/zarvel-1-dead01.ledger", FormatLedgerEntry(FreshEntryFor(victim)));
  LocalFileSystem fs(folder);
  fs.RemoveLeftovers(dir / "p.nc");
  EXPECT_TRUE(test::Exists(victim));
}

// Converts `path` in a child whose HOME is `home` (and no XDG_STATE_HOME):
// 0 where it was converted.
int ConvertWithHome(const std::string& home, const std::string& path) {
  return test::InChild([&] {
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
    LocalFileSystem fs;
    return cli::ProcessFile(fs, path, {}).converted ? 0 : 1;
  });
}

// Run with another user's HOME (as sudo -E does), a conversion makes no
// folder in that home, and leaves the user's own runs working.
TEST(StateFolderTest, NoFolderIsMadeInAnotherUsersHome) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  test::TempDir home;
  test::TempDir dir;
  ASSERT_EQ(::chown(home.Path().c_str(), kDaemon, kDaemon), 0);
  const std::string path = dir / "p.nc";
  test::WriteFile(path, test::TwoLiftProgram());
  EXPECT_EQ(ConvertWithHome(home.Path(), path), 0);
  EXPECT_EQ(test::ReadFile(path), test::TwoLiftProgramConverted());
  EXPECT_EQ(test::ListDir(home.Path()), std::vector<std::string>{});
}

// In the runner's own home the state folder is made, for the runner alone.
TEST(StateFolderTest, TheRunnersOwnStateFolderIsMadeForThemAlone) {
  test::TempDir home;
  test::TempDir dir;
  const std::string path = dir / "p.nc";
  test::WriteFile(path, test::TwoLiftProgram());
  const std::string second = dir / "q.nc";
  ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);  // the copy-back needs a ledger
  EXPECT_EQ(ConvertWithHome(home.Path(), path), 0);
  EXPECT_EQ(test::ReadFile(second), test::TwoLiftProgramConverted());
  struct stat st {};
  ASSERT_EQ(::stat((home / ".local/state/zarvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace zarvel
