// A fresh file is removed where it is, by what it is: a folder renamed
// while a run works in it keeps nothing of the run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

struct Moved {
  const char* what;
  // What the run does with its fresh file `name` once the folder has moved;
  // `program` is the program's path as the run knows it.
  void (*act)(FileSystem& fs, const std::string& program, const std::string& name,
              const FileIdentity& version);
};

TEST(MovedFolderTest, AFreshFileGoesWhereItsFolderWent) {
  const Moved cases[] = {
      {"removed", [](FileSystem& fs, const std::string&, const std::string& name,
                     const FileIdentity&) { EXPECT_TRUE(fs.Remove(name)); }},
      {"a replace that finds the program gone",
       [](FileSystem& fs, const std::string& program, const std::string& name,
          const FileIdentity& version) {
         FileError error;
         EXPECT_FALSE(fs.Replace(program, name, version, &error));
         EXPECT_EQ(error.code, FileError::Code::kChanged);
       }},
  };
  for (const Moved& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir top;
    test::TempDir state;
    const std::string folder = top / "jobs";
    const std::string moved = top / "jobs-renamed";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string program = folder + "/p.nc";
    test::WriteFile(program, test::TwoLiftProgram());
    LocalFileSystem fs(state / "ledger");
    FileIdentity version;
    ASSERT_TRUE(fs.Identify(program, &version, nullptr));
    std::string name;
    auto out = fs.CreateFresh(program, Durability::kDurable, &name, nullptr);
    ASSERT_TRUE(out);
    const unsigned char bytes[] = "G00Z50.\r\n";
    ASSERT_TRUE(out->Write(bytes, sizeof bytes - 1, nullptr) && out->Commit(nullptr, nullptr));
    out.reset();
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    c.act(fs, program, name, version);
    EXPECT_EQ(test::ListDir(moved), std::vector<std::string>{"p.nc"});
    EXPECT_EQ(test::ReadFile(moved + "/p.nc"), test::TwoLiftProgram());
  }
}

// The fresh file a run killed in `folder` left there, made beside
// `program`; its name.
std::string LeftByAKilledRun(const std::string& ledger, const std::string& program) {
  int names[2];
  EXPECT_EQ(::pipe(names), 0);
  test::InChild([&] {
    LocalFileSystem fs(ledger);
    std::string name;
    auto out = fs.CreateFresh(program, Durability::kDurable, &name, nullptr);
    const unsigned char bytes[] = "partial";
    if (out) out->Write(bytes, sizeof bytes - 1, nullptr);
    (void)!::write(names[1], name.data(), name.size());
    ::_exit(0);  // killed: nothing of the run's own clean-up
    return 0;
  });
  ::close(names[1]);
  char buffer[4096];
  const ssize_t n = ::read(names[0], buffer, sizeof buffer);
  ::close(names[0]);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// A run killed in a folder that is then renamed: its fresh file is found
// by the folder it was made in, whatever that folder is called now. Runs
// elsewhere leave it, and its ledger waits; the first run in that folder
// removes it, unless the name holds another file since.
TEST(MovedFolderTest, WhatAKilledRunLeftGoesWithTheFirstRunInItsFolderWhereverItWent) {
  struct Case {
    const char* what;
    bool nameTakenSince;
    void (*run)(FileSystem& fs, const std::string& moved, const std::string& other);
  };
  const Case cases[] = {
      {"the next run is in that folder", false,
       [](FileSystem& fs, const std::string& moved, const std::string&) {
         fs.RemoveLeftovers(moved + "/p.nc");
       }},
      {"a batch comes to that folder after another", false,
       [](FileSystem& fs, const std::string& moved, const std::string& other) {
         fs.RemoveLeftovers(other + "/p.nc");
         fs.RemoveLeftovers(moved + "/p.nc");
       }},
      {"its name holds the user's file since", true,
       [](FileSystem& fs, const std::string& moved, const std::string&) {
         fs.RemoveLeftovers(moved + "/p.nc");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir top;
    test::TempDir state;
    const std::string ledgers = state / "ledger";
    const std::string folder = top / "jobs";
    const std::string moved = top / "jobs-renamed";
    const std::string other = top / "other";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    test::WriteFile(folder + "/p.nc", test::TwoLiftProgram());
    test::WriteFile(other + "/p.nc", test::TwoLiftProgram());
    const std::string left = LeftByAKilledRun(ledgers, folder + "/p.nc");
    ASSERT_FALSE(left.empty());
    const std::string leftName = left.substr(left.find_last_of('/') + 1);
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    if (c.nameTakenSince) {
      ASSERT_EQ(::unlink((moved + "/" + leftName).c_str()), 0);
      test::WriteFile(moved + "/" + leftName, "the user's own");
    }
    {
      LocalFileSystem elsewhere(ledgers);
      elsewhere.RemoveLeftovers(other + "/p.nc");
    }
    EXPECT_EQ(test::ListDir(moved), (std::vector<std::string>{"p.nc", leftName}));
    EXPECT_EQ(test::ListDir(ledgers).size(), 1u) << "the ledger waits for its folder";
    LocalFileSystem fs(ledgers);
    c.run(fs, moved, other);
    if (c.nameTakenSince) {
      EXPECT_EQ(test::ReadFile(moved + "/" + leftName), "the user's own");
    } else {
      EXPECT_EQ(test::ListDir(moved), std::vector<std::string>{"p.nc"});
    }
    EXPECT_EQ(test::ListDir(ledgers), std::vector<std::string>{});
    EXPECT_EQ(test::ReadFile(moved + "/p.nc"), test::TwoLiftProgram());
  }
}

// A name the run made, taken since by another file, is not that file.
TEST(MovedFolderTest, AFileAtAFreshFilesNameSinceIsNotRemoved) {
  test::TempDir dir;
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  std::string name;
  auto out = fs.CreateFresh(dir / "p.nc", Durability::kDurable, &name, nullptr);
  ASSERT_TRUE(out);
  out.reset();
  ASSERT_EQ(::unlink(name.c_str()), 0);
  test::WriteFile(name, "the user's own");
  EXPECT_FALSE(fs.Remove(name));
  EXPECT_EQ(test::ReadFile(name), "the user's own");
}

}  // namespace
}  // namespace zarvel
