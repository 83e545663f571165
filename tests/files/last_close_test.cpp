// A program replaced by a rename is let go here and freed by a process of
// its own: this process no longer holds it, nothing of it is left open
// anywhere soon after, and no child of this process is left to reap.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "posix/last_close.h"
#include "test_support.h"

namespace zarvel {
namespace {

// Whether any process's descriptor leads to the file `file` (device, inode).
bool OpenAnywhere(const struct stat& file) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return false;
  bool found = false;
  while (const dirent* process = ::readdir(processes)) {
    const std::string fds = std::string("/proc/") + process->d_name + "/fd";
    DIR* open = ::opendir(fds.c_str());
    if (open == nullptr) continue;  // not a process, or not ours to look into
    while (const dirent* fd = ::readdir(open)) {
      struct stat st {};
      const std::string link = fds + "/" + fd->d_name;
      found = found || (::stat(link.c_str(), &st) == 0 && st.st_dev == file.st_dev &&
                        st.st_ino == file.st_ino);
    }
    ::closedir(open);
  }
  ::closedir(processes);
  return found;
}

TEST(LastClose, AReplacedProgramIsLetGoHereAndFreedElsewhereSoonAfter) {
  test::TempDir dir;
  const std::string path = dir / "old.nc";
  test::WriteFile(path, std::string(1 << 20, 'X'));
  posix::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.Valid());
  struct stat file {};
  ASSERT_EQ(::fstat(fd.Get(), &file), 0);
  ASSERT_EQ(::unlink(path.c_str()), 0);  // as the rename over it does
  const int number = fd.Get();

  posix::CloseReplaced(std::move(fd));

  EXPECT_EQ(::fcntl(number, F_GETFD), -1) << "still open in this process";
  // Judged by the last look: once freed, the file's inode number may soon
  // be another file's, which a test running beside this one may open.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool open = OpenAnywhere(file);
  while (open && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    open = OpenAnywhere(file);
  }
  EXPECT_FALSE(open) << "still open after 10 s";
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of this process is left";
  EXPECT_EQ(errno, ECHILD);
}

// A working copy stays locked while it is open: once CloseReplaced has
// returned and the copy is closed here, nothing the new process took from
// this one holds it, and it can be locked again at once.
TEST(LastClose, NoLockOfThisProcessStaysHeldOnceItReturns) {
  test::TempDir dir;
  const std::string copy = dir / "copy.nc";
  test::WriteFile(copy, "X");
  for (int round = 0; round < 50; ++round) {
    const std::string path = dir / "old.nc";
    test::WriteFile(path, "G00Z50.\r\n");
    posix::Descriptor locked(::open(copy.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(locked.Get(), LOCK_EX | LOCK_NB), 0) << "round " << round;
    posix::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    posix::CloseReplaced(std::move(fd));
    locked.Reset();
    posix::Descriptor again(::open(copy.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(again.Get(), LOCK_EX | LOCK_NB), 0) << "still locked, round " << round;
  }
}

}  // namespace
}  // namespace zarvel
