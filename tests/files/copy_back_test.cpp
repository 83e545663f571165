// A program with several names is rewritten in its own file: nobody else
// may have it open meanwhile, and whoever opens it then loses nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_main.h"
#include "file_report.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

class CopyBackTest : public ::testing::Test {
 protected:
  std::string TwoNames(const std::string& bytes) {
    const std::string path = m_dir / "p.nc";
    test::WriteFile(path, bytes);
    EXPECT_EQ(::link(path.c_str(), (m_dir / "twin.nc").c_str()), 0);
    return path;
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }

  test::TempDir m_dir;
  test::TempDir m_state;
};

// Another program that has the program open, even only to read it, would
// see it change under it: the program is not rewritten.
TEST_F(CopyBackTest, AProgramOpenElsewhereIsNotRewrittenInPlace) {
  const std::string path = TwoNames(kProgram);
  const int reader = ::open((m_dir / "twin.nc").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  LocalFileSystem fs(m_state / "ledger");
  const cli::FileReport report = cli::ProcessFile(fs, path, {});
  ::close(reader);
  EXPECT_FALSE(report.converted);
  EXPECT_TRUE(report.error.has_value());
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"p.nc", "twin.nc"}));
}

// Another program appends a line the moment the copy-back starts writing:
// its line is never lost. Either it had to wait, and the program got its
// original back before the line (the conversion is kept and named), or it
// came after the copy-back, and the line follows the conversion.
TEST_F(CopyBackTest, AWriteDuringTheCopyBackIsNeverLost) {
  std::string original;
  while (original.size() < (48u << 20)) original += kProgram;
  LocalFileSystem fs(m_state / "ledger");
  test::TempDir alone;
  test::WriteFile(alone / "p.nc", original);
  ASSERT_TRUE(cli::ProcessFile(fs, alone / "p.nc", {}).converted);
  const std::string converted = test::ReadFile(alone / "p.nc");
  const std::string path = TwoNames(original);
  const std::string line = "(appended by another program)\r\n";
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    struct stat now = before;
    while (::stat(path.c_str(), &now) == 0 && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
           now.st_mtim.tv_sec == before.st_mtim.tv_sec) {
    }
    const int fd = ::open((m_dir / "twin.nc").c_str(), O_WRONLY | O_APPEND);
    const bool wrote =
        fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::_exit(wrote ? 0 : 1);
  }
  const cli::FileReport report = cli::ProcessFile(fs, path, {});
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string now = test::ReadFile(path);
  if (report.converted) {
    EXPECT_TRUE(now == converted + line) << "the line after the conversion";
    EXPECT_EQ(Listing(), (std::vector<std::string>{"p.nc", "twin.nc"}));
  } else {
    EXPECT_TRUE(now == original + line) << "the line after the original";
    const std::vector<std::string> listing = Listing();
    ASSERT_EQ(listing.size(), 3u);
    const std::string kept = listing[1];  // between p.nc and twin.nc
    EXPECT_TRUE(test::ReadFile(m_dir / kept) == converted) << kept;
    EXPECT_NE(report.error->find(kept), std::string::npos) << *report.error;
  }
}

}  // namespace
}  // namespace zarvel
