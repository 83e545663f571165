// A fresh file written for a conversion: a durable one whose flush fails
// fails its commit, with the file and the cause, and never passes for a
// success; one written in many blocks keeps every byte.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <vector>

#include "posix/file_io.h"
#include "test_support.h"

namespace zarvel {
namespace {

constexpr std::size_t kBlock = 1 << 20;

TEST(OutputFile, ADurableFileWhoseFlushFailsFailsItsCommit) {
  // A character device takes every write and refuses every flush (EINVAL).
  posix::Descriptor fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.Valid());
  auto file = posix::MakeOutputFile(std::move(fd), "/dev/null", Durability::kDurable);
  const std::vector<unsigned char> block(kBlock, 'X');
  FileError error;
  ASSERT_TRUE(file->Write(block.data(), block.size(), &error));
  EXPECT_FALSE(file->Commit(nullptr, &error));
  EXPECT_EQ(error.code, FileError::Code::kSystem);
  EXPECT_EQ(error.system, EINVAL);
  EXPECT_EQ(error.path, "/dev/null");
}

TEST(OutputFile, ADurableFileWrittenInManyBlocksKeepsEveryByte) {
  const test::TempDir dir;
  const std::string path = dir / "out.nc";
  posix::Descriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600));
  ASSERT_TRUE(fd.Valid());
  auto file = posix::MakeOutputFile(std::move(fd), path, Durability::kDurable);
  constexpr int kBlocks = 72;  // blocks that differ
  std::string expected;
  FileError error;
  for (int i = 0; i < kBlocks; ++i) {
    const std::vector<unsigned char> block(kBlock, static_cast<unsigned char>('A' + i % 26));
    ASSERT_TRUE(file->Write(block.data(), block.size(), &error)) << error.path;
    expected.append(block.begin(), block.end());
  }
  ASSERT_TRUE(file->Commit(nullptr, &error)) << error.path;
  EXPECT_TRUE(test::ReadFile(path) == expected) << "the file lost or changed bytes";
}

}  // namespace
}  // namespace zarvel
