// What fails after the converted program is in place is a warning on a
// converted program, never the failure of an unconverted one: a second run
// would convert it again.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "cli_main.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::AsNobody;
using test::kNobody;

// A folder "jobs" with the program `name` in it and a state folder beside
// them, in a folder anyone may enter.
struct Place {
  explicit Place(const std::string& name)
      : folder(top / "jobs"), state(top / "state"), path(folder + "/" + name) {
    EXPECT_EQ(::chmod(top.Path().c_str(), 0755), 0);
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(::mkdir(state.c_str(), 0700), 0);
    test::WriteFile(path, test::TwoLiftProgram());
  }
  test::TempDir top;
  std::string folder, state, path;
};

// zarvel-cli run as the user nobody with `args`, its ledgers in `state`:
// its exit status and what it wrote (standard output, "--", standard error).
std::pair<int, std::string> RunCliAsNobody(const std::string& state,
                                           const std::vector<std::string>& args) {
  const std::string logs = state + "/said";  // where the user nobody may write
  const int status = AsNobody([&] {
    LocalFileSystem fs(state + "/zarvel");
    std::ostringstream out;
    std::ostringstream err;
    const int run = cli::RunCli(fs, args, out, err);
    test::WriteFile(logs, out.str() + "\n--\n" + err.str());
    return run;
  });
  return {status, test::ReadFile(logs)};
}

// A folder its user may write in but not read (mode 0333): the program is
// renamed into place, and the folder cannot be opened to be flushed.
TEST(AfterCommitTest, AFolderThatCannotBeFlushedWarnsOnAConvertedProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const Place place("p.nc");
  const std::string& folder = place.folder;
  const std::string& path = place.path;
  for (const std::string& own : {folder, place.state, path}) {
    ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0333), 0);
  const auto [status, said] = RunCliAsNobody(place.state, {"--json", path});
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(test::ReadFile(path), test::TwoLiftProgramConverted());
  EXPECT_NE(said.find("\"converted\":true"), std::string::npos) << said;
  EXPECT_NE(said.find("zarvel-cli: " + path +
                      " is converted, but a power loss soon could undo it: " + folder +
                      ": Permission denied"),
            std::string::npos)
      << said;
  EXPECT_EQ(test::ListDir(folder), std::vector<std::string>{"p.nc"});
}

// A runner who may write another user's program, but not give a file away,
// converts it into a file of their own: the report says so.
TEST(AfterCommitTest, AProgramThatCouldNotKeepItsOwnerSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  for (const char* option : {"--risky=keep", "--keep-temp"}) {
    SCOPED_TRACE(option);
    const Place place("p.nc");
    const std::string& path = place.path;
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);  // root's, which nobody may write
    for (const std::string& own : {place.folder, place.state}) {
      ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
    }
    const auto [status, said] = RunCliAsNobody(place.state, {option, path});
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(test::ReadFile(path), test::TwoLiftProgramConverted());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_NE(said.find("zarvel-cli: " + path +
                        " is converted, and now belongs to you and your group: only the superuser "
                        "may give a file to another user or group"),
              std::string::npos)
        << said;
  }
}

// Where a program with two names is to be rewritten in its own file, the
// folder must be flushed before anything is written (its backup named, its
// original kept beside it): the run fails, and leaves the program and its
// folder as they were, no backup among them.
TEST(AfterCommitTest, AFolderThatCannotBeFlushedBeforeACopyBackLeavesNoBackup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const Place place("b.nc");
  const std::string& folder = place.folder;
  const std::string& path = place.path;
  ASSERT_EQ(::link(path.c_str(), (folder + "/twin.nc").c_str()), 0);
  for (const std::string& own : {folder, place.state, path}) {
    ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0333), 0);
  const auto [status, said] = RunCliAsNobody(place.state, {"--backup", path});
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("zarvel-cli: " + path + ": " + folder + ": Permission denied"),
            std::string::npos)
      << said;
  EXPECT_EQ(test::ReadFile(path), test::TwoLiftProgram());
  EXPECT_EQ(test::ListDir(folder), (std::vector<std::string>{"b.nc", "twin.nc"}));
}

}  // namespace
}  // namespace zarvel
