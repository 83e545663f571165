// Another program that lies in wait for the working copy of zarvel-cli
// --keep-temp and writes into it the moment it is complete (a write of the
// same size, within the same tick of the file system's clock as the check
// of its identity) puts nothing into the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "cli_run.h"
#include "test_support.h"

namespace zarvel {
namespace {

constexpr char kTheirBytes[] = "(THEIRS)";

// Waits for every new name in `folder` but the program's own, opens it and
// writes its own bytes over the first ones the moment the file holds `size`
// bytes. Runs until it is killed.
[[noreturn]] void LieInWait(const std::string& folder, off_t size, int ready) {
  const int watch = ::inotify_init1(0);
  const bool armed = watch >= 0 && ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) >= 0;
  (void)!::write(ready, armed ? "y" : "n", 1);
  alignas(struct inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = ::read(watch, events, sizeof events);
    if (n <= 0) continue;
    for (const char* p = events; p < events + n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(p);
      p += sizeof *event + event->len;
      if (event->len == 0 || std::strcmp(event->name, "p.nc") == 0) continue;
      const int fd = ::open((folder + "/" + event->name).c_str(), O_WRONLY);
      if (fd < 0) continue;
      struct stat st {};
      for (long spin = 0; spin < 50000000 && ::fstat(fd, &st) == 0 && st.st_size < size; ++spin) {
      }
      (void)!::pwrite(fd, kTheirBytes, sizeof kTheirBytes - 1, 0);
      ::close(fd);
    }
  }
}

TEST(KeepTempRaceTest, AWriteTheMomentTheWorkingCopyIsCompleteNeverReachesTheProgram) {
  std::string program = "%\r\nO0001\r\nT1 (D6)\r\nG90G54G00X0.Y0.\r\n";
  for (int i = 0; program.size() < (3u << 20); ++i) {
    program += "G00Z50.\r\nZ2.\r\nG01Z-1.F300\r\nX" + std::to_string(i % 100) + ".Y10.\r\n";
  }
  ASSERT_GT(program.size(), 2u << 20) << program.size() << " bytes: the copy must take two blocks";
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  test::TempDir reference;
  test::WriteFile(reference / "p.nc", program);
  ASSERT_EQ(test::RunCliOn(fs, {"--again", "--keep-temp", reference / "p.nc"}).status, 0);
  const std::string converted = test::ReadFile(reference / "p.nc");
  ASSERT_TRUE(converted.size() < program.size()) << "the program must have lifts to remove";

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    test::TempDir dir;
    test::WriteFile(dir / "p.nc", program);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) LieInWait(dir.Path(), static_cast<off_t>(program.size()), ready[1]);
    char armed = 0;
    EXPECT_EQ(::read(ready[0], &armed, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    const test::CliRun run = test::RunCliOn(fs, {"--again", "--keep-temp", dir / "p.nc"});
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_EQ(armed, 'y');
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test::ReadFile(dir / "p.nc") == converted) << "their bytes reached the program";
    EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"p.nc", "p.nc.temp"}));
  }
}

}  // namespace
}  // namespace zarvel
