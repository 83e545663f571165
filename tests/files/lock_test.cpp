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
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

// Another program holding `path` under flock(`how`) until destroyed.
class Holder {
 public:
  Holder(const std::string& path, int how) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(m_release), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      const char c = ::flock(fd, how) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      char x;
      (void)!::read(m_release[0], &x, 1);
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() {
    (void)!::write(m_release[1], "x", 1);
    ::waitpid(m_pid, nullptr, 0);
    ::close(m_release[0]);
    ::close(m_release[1]);
  }

 private:
  pid_t m_pid = -1;
  int m_release[2] = {-1, -1};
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
    if (c.secondName) ASSERT_EQ(::link(path.c_str(), (dir / "other.nc").c_str()), 0);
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
