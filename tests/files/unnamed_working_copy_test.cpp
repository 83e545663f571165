// A working copy has no name while it matters: no other program can find it
// to write it, and a run that ends first leaves nothing of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.h"
#include "file_operations.h"
#include "test_support.h"

namespace zarvel {
namespace {

TEST(UnnamedWorkingCopyTest, NoNameLeadsToAWorkingCopyUntilItIsMovedIntoPlace) {
  test::TempDir dir;
  test::TempDir state;
  test::WriteFile(dir / "p.nc", "G00Z50.\r\nZ2.\r\n");
  LocalFileSystem fs(state / "ledger");
  FreshCopy copy;
  FileError error;
  ASSERT_TRUE(CopyToFresh(fs, dir / "p.nc", dir / "p.nc.temp", "p.nc.temp", Durability::kScratch,
                          &copy, &error));
  // Nothing shows in the folder and nothing opens by its name, yet this
  // run reaches it by that name as usual.
  EXPECT_EQ(test::ListDir(dir.Path()), std::vector<std::string>{"p.nc"});
  EXPECT_LT(::open(copy.name.c_str(), O_WRONLY), 0);
  FileIdentity now;
  ASSERT_TRUE(fs.Identify(copy.name, &now, &error));
  EXPECT_EQ(now, copy.identity);
  auto in = fs.OpenForReading(copy.name, &error);
  ASSERT_TRUE(in);
  unsigned char bytes[64];
  std::size_t got = 0;
  ASSERT_TRUE(in->Read(bytes, sizeof bytes, &got, &error));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "G00Z50.\r\nZ2.\r\n");
  in.reset();
  auto mapped = fs.OpenForMapping(copy.name, &error);
  ASSERT_TRUE(mapped);
  mapped.reset();
  // Moved into place, it has the name asked for and no other.
  ASSERT_TRUE(fs.MoveInto(copy.name, dir / "p.nc.temp", &error));
  EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"p.nc", "p.nc.temp"}));
  EXPECT_EQ(test::ReadFile(dir / "p.nc.temp"), "G00Z50.\r\nZ2.\r\n");
  EXPECT_FALSE(fs.Identify(copy.name, &now, nullptr));

  // Removed, or its run ended without a word, it leaves nothing.
  ASSERT_TRUE(CopyToFresh(fs, dir / "p.nc", dir / "p.nc.temp", "p.nc.temp", Durability::kScratch,
                          &copy, &error));
  EXPECT_TRUE(fs.Remove(copy.name));
  EXPECT_EQ(test::InChild([&] {
              LocalFileSystem killed(state / "ledger");
              FreshCopy left;
              return CopyToFresh(killed, dir / "p.nc", dir / "p.nc.temp", "p.nc.temp",
                                 Durability::kScratch, &left, nullptr)
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"p.nc", "p.nc.temp"}));
}

}  // namespace
}  // namespace zarvel
