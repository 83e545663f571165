// A fresh file written for a conversion is flushed on the way from a thread
// of its own, which then drops what it made durable from the system's cache:
// a flush that fails there fails the write that follows and the commit, with
// the file and the cause, and never passes for a success; a file flushed and
// dropped on the way keeps every byte.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "posix/file_io.h"
#include "test_support.h"

namespace zarvel {
namespace {

constexpr std::size_t kBlock = 1 << 20;

std::unique_ptr<OutputFile> DurableOutputOnDevNull() {
  // A character device takes every write and refuses every flush (EINVAL).
  posix::Descriptor fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  EXPECT_TRUE(fd.Valid());
  return posix::MakeOutputFile(std::move(fd), "/dev/null", Durability::kDurable);
}

TEST(BackgroundFlush, AFlushThatFailsOnTheWayFailsTheNextWriteAndTheCommit) {
  auto file = DurableOutputOnDevNull();
  const std::vector<unsigned char> block(kBlock, 'X');
  FileError error;
  // The flush on the way starts after some tens of MiB; the write that
  // fails is the first after the thread found out.
  bool failed = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!failed && std::chrono::steady_clock::now() < giveUp) {
    failed = !file->Write(block.data(), block.size(), &error);
  }
  ASSERT_TRUE(failed) << "no write failed after the flush on the way failed";
  EXPECT_EQ(error.code, FileError::Code::kSystem);
  EXPECT_EQ(error.system, EINVAL);
  EXPECT_EQ(error.path, "/dev/null");

  FileError commitError;
  EXPECT_FALSE(file->Commit(nullptr, &commitError));
  EXPECT_EQ(commitError.system, EINVAL);
}

TEST(BackgroundFlush, AFileDroppedWhileItsFlushRunsEndsCleanly) {
  // No commit, as on every failure path: the thread is waited for before
  // the descriptor closes (a thread left running ends the process).
  auto file = DurableOutputOnDevNull();
  const std::vector<unsigned char> block(kBlock, 'X');
  FileError error;
  for (int i = 0; i < 40; ++i) file->Write(block.data(), block.size(), &error);
  file.reset();
}

TEST(BackgroundFlush, AFileFlushedAndDroppedOnTheWayKeepsEveryByte) {
  const test::TempDir dir;
  const std::string path = dir / "out.nc";
  posix::Descriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600));
  ASSERT_TRUE(fd.Valid());
  auto file = posix::MakeOutputFile(std::move(fd), path, Durability::kDurable);
  // Blocks that differ, past two flushes on the way.
  constexpr int kBlocks = 72;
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
