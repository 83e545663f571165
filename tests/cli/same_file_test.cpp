// One run converts a file once, whatever names it is given by.

#include <gtest/gtest.h>
#include <unistd.h>

#include "cli_run.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::ProgramASecondPassChanges();

struct Names {
  const char* what;
  // Makes the second name of `path` and gives the two arguments.
  std::vector<std::string> (*make)(const test::TempDir& dir, const std::string& path);
};

TEST(SameFileTest, AFileNamedTwiceInOneRunIsConvertedOnce) {
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  // What converting once and twice gives, in a folder of their own.
  test::TempDir reference;
  const test::ConvertedOnceAndTwice converted = test::ConvertOnceAndTwice(fs, reference);

  const Names cases[] = {
      {"the same name in two spellings",
       [](const test::TempDir& dir, const std::string& path) {
         return std::vector<std::string>{path, dir.Path() + "/./p.nc"};
       }},
      {"two hard links",
       [](const test::TempDir& dir, const std::string& path) {
         EXPECT_EQ(::link(path.c_str(), (dir / "twin.nc").c_str()), 0);
         return std::vector<std::string>{path, dir / "twin.nc"};
       }},
      {"a symbolic link beside its target",
       [](const test::TempDir& dir, const std::string& path) {
         EXPECT_EQ(::symlink("p.nc", (dir / "link.nc").c_str()), 0);
         return std::vector<std::string>{dir / "link.nc", path};
       }},
      {"the same name twice",
       [](const test::TempDir&, const std::string& path) {
         return std::vector<std::string>{path, path};
       }},
  };
  for (const Names& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string path = dir / "p.nc";
    test::WriteFile(path, kProgram);
    const std::vector<std::string> args = c.make(dir, path);
    const test::CliRun run = test::RunCliOn(fs, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::ReadFile(path), converted.once);
    EXPECT_NE(run.out.find(args[1] + ": the same file as " + args[0]), std::string::npos)
        << run.out;
  }
}

// Looking writes nothing, so a file named twice is looked at twice.
TEST(SameFileTest, ACheckOfAFileNamedTwiceReportsItTwice) {
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  test::TempDir dir;
  const std::string path = dir / "p.nc";
  test::WriteFile(path, kProgram);
  const test::CliRun run = test::RunCliOn(fs, {"--check", path, path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("the same file as"), std::string::npos) << run.out;
  EXPECT_EQ(test::ReadFile(path), kProgram);
}

}  // namespace
}  // namespace zarvel
