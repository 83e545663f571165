// A fresh file written for a conversion is written and flushed on the way
// from threads of its own: what the caller handed over lands in the file
// in order, and a write or a flush that fails there fails what follows and
// the commit, with the file and the cause, and never passes for a success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nc_program_generator.h"
#include "posix/background_writes.h"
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

std::unique_ptr<OutputFile> DurableOutput(const std::string& path) {
  posix::Descriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
  EXPECT_TRUE(fd.Valid());
  return posix::MakeOutputFile(std::move(fd), path, Durability::kDurable);
}

// Blocks of every size up to 1.3 MiB, each overwritten as soon as it was
// handed over, past the size from which a thread writes them, with a cut
// back right after a block was handed over: the file holds exactly what was
// handed over, in order.
TEST(BackgroundWrites, WhatWasHandedOverLandsInOrderAcrossACut) {
  constexpr std::size_t kLargest = 1300 << 10;
  const test::TempDir dir;
  const std::string path = dir / "out.nc";
  auto file = DurableOutput(path);
  std::string letters;  // a block is a piece of this
  for (std::size_t i = 0; i < kLargest + 26; ++i) letters += static_cast<char>('A' + i % 26);
  std::string expected;
  std::vector<unsigned char> block;
  FileError error;
  test::Random random(20261217);
  const auto writeUpTo = [&](std::size_t size) {
    while (expected.size() < size) {
      const std::string_view piece(letters.data() + random.Below(26), 1 + random.Below(kLargest));
      block.assign(piece.begin(), piece.end());
      expected += piece;
      ASSERT_TRUE(file->Write(block.data(), block.size(), &error));
      block.assign(block.size(), '#');  // the caller's buffer is its own again
    }
  };
  writeUpTo(20 << 20);
  ASSERT_TRUE(file->Truncate(15 << 20, &error));
  expected.resize(15 << 20);
  writeUpTo(36 << 20);
  FileIdentity identity;
  ASSERT_TRUE(file->Commit(&identity, &error));
  EXPECT_TRUE(test::ReadFile(path) == expected) << "the file differs from what was handed over";
}

// A slow writer: Drain and the end wait for the block in flight; after a
// write failed, nothing more is written and every call gives its cause.
TEST(BackgroundWrites, DrainAndTheEndWaitForTheBlockInFlightAndAFailureStays) {
  std::string written;  // by the thread; read here after Drain or the end
  int failAt = -1;      // the block that fails, by its number
  int blocks = 0;
  const auto slowWrite = [&](const unsigned char* data, std::size_t size) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (blocks++ == failAt) return EIO;
    written.append(reinterpret_cast<const char*>(data), size);
    return 0;
  };
  const auto bytes = [](const char* text) { return reinterpret_cast<const unsigned char*>(text); };
  {
    posix::BackgroundWrites writes(slowWrite);
    ASSERT_TRUE(writes.Started());
    EXPECT_EQ(writes.Write(bytes("abc"), 3), 0);
    EXPECT_EQ(writes.Write(bytes("de"), 2), 0);
    EXPECT_EQ(writes.Drain(), 0);
    EXPECT_EQ(written, "abcde");
    EXPECT_EQ(writes.Write(bytes("f"), 1), 0);
  }
  EXPECT_EQ(written, "abcdef");

  written.clear();
  blocks = 0;
  failAt = 1;
  posix::BackgroundWrites writes(slowWrite);
  EXPECT_EQ(writes.Write(bytes("ab"), 2), 0);
  EXPECT_EQ(writes.Write(bytes("cd"), 2), 0);  // fails on the thread
  EXPECT_EQ(writes.Write(bytes("ef"), 2), EIO);
  EXPECT_EQ(writes.Drain(), EIO);
  EXPECT_EQ(written, "ab");
}

// The kernel refuses writes past a file size limit (EFBIG); the first one
// it refuses is made on the writing thread, long after its Write returned.
TEST(BackgroundWrites, AWriteThatFailsOnItsThreadFailsWhatFollowsAndTheCommit) {
  const test::TempDir dir;
  const std::string path = dir / "out.nc";
  auto file = DurableOutput(path);
  const std::vector<unsigned char> block(kBlock, 'X');
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 24 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  FileError error;
  int writes = 0;
  while (writes < 64 && file->Write(block.data(), block.size(), &error)) ++writes;
  FileError next;
  const bool nextWritten = file->Write(block.data(), block.size(), &next);
  FileError commitError;
  const bool committed = file->Commit(nullptr, &commitError);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_GE(writes, 24);  // the 25th block was refused, once its turn came
  EXPECT_LT(writes, 64);
  EXPECT_EQ(error.code, FileError::Code::kSystem);
  EXPECT_EQ(error.system, EFBIG);
  EXPECT_EQ(error.path, path);
  EXPECT_FALSE(nextWritten);
  EXPECT_EQ(next.system, EFBIG);
  EXPECT_FALSE(committed);
  EXPECT_EQ(commitError.system, EFBIG);
  EXPECT_EQ(commitError.path, path);
}

}  // namespace
}  // namespace zarvel
