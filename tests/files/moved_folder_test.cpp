// A fresh file is removed where it is, by what it is: a folder renamed
// while a run works in it keeps nothing of the run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
      {"removed",
       [](FileSystem& fs, const std::string&, const std::string& name, const FileIdentity&) {
         EXPECT_TRUE(fs.Remove(name));
       }},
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
