// Which locks of other programs stop a conversion. A write lock (flock -x,
// an fcntl or lockf write lock) always does. A read lock (flock -s) does
// not stop a program from being replaced by a rename: its holder keeps
// reading the version it opened, whole and unchanged. A program with
// several names is rewritten in its own file, which a reader would see
// change under it: there a read lock stops the conversion too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_report.h"
#include "lock_holder.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

// Another program holding `path` under flock(`how`) until destroyed.
class Holder {
 public:
  Holder(const std::string& path, int how)
      : m_holder(path, O_RDONLY, [how](int fd) { return ::flock(fd, how) == 0; }) {}

 private:
  test::LockHolder m_holder;
};

struct LockCase {
  const char* name;
  int how;
  bool secondName;
  bool converted;
};

TEST(LockTest, AWriteLockAlwaysStopsAReadLockOnlyAnInPlaceRewrite) {
  const LockCase cases[] = {
      {"flock -x", LOCK_EX, false, false},
      {"flock -s", LOCK_SH, false, true},
      {"flock -x, two names", LOCK_EX, true, false},
      {"flock -s, two names", LOCK_SH, true, false},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::TempDir state;
    const std::string path = dir / "p.nc";
    test::WriteFile(path, kProgram);
    if (c.secondName) {
      ASSERT_EQ(::link(path.c_str(), (dir / "other.nc").c_str()), 0);
    }
    LocalFileSystem fs(state / "ledger");
    cli::FileReport report;
    {
      Holder holder(path, c.how);
      report = cli::ProcessFile(fs, path, {});
    }
    EXPECT_EQ(report.converted, c.converted) << report.error.value_or("");
    EXPECT_EQ(test::ReadFile(path), c.converted ? kConverted : kProgram);
  }
}

}  // namespace
}  // namespace zarvel
