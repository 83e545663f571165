// The reading in two stages with helpers beside them: every slice reaches
// the second stage once, in order, with its bytes as they were read, whatever
// the blocks and the helpers; the reads come one after another, whichever
// thread makes them; a failed read and a stop end the reading as they do
// without helpers, and no helper's work outlives it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "helper_pool.h"
#include "nc_program_generator.h"
#include "slice_pipeline.h"

namespace zarvel {
namespace {

#ifdef ZARVEL_HAS_THREADS

struct Slice {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  Pending<std::uint64_t> sum;  // of its bytes, made by a helper where there are any
};

std::uint64_t SumOf(const unsigned char* data, std::size_t size) {
  return std::accumulate(data, data + size, std::uint64_t{0});
}

// Makes a message of each slice, its sum on a helper where there are any.
const auto kProduce = [](const unsigned char* block, std::size_t size, auto&& emit, auto&& share) {
  ForEachSlice(block, size, [&](const unsigned char* data, std::size_t bytes) {
    Slice slice{data, bytes, {}};
    if (share.helpers != nullptr) {
      slice.sum = share.helpers->template Later<std::uint64_t>(
          [data, bytes] { return SumOf(data, bytes); });
    } else {
      slice.sum = Pending<std::uint64_t>(SumOf(data, bytes));
    }
    emit(std::move(slice));
  });
};

// A read from memory that fails its call number `failAt` (0: none) and
// notes a call made while another is under way.
class CheckedRead {
 public:
  CheckedRead(const std::string& program, int failAt)
      : m_read(
            ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()), program.size())),
        m_failAt(failAt) {}

  ReadFn Fn() {
    return [this](unsigned char* buffer, std::size_t capacity, std::size_t* got) {
      if (m_inside.exchange(true)) m_overlapped = true;
      const bool ok = ++m_calls != m_failAt && m_read(buffer, capacity, got);
      m_inside = false;
      return ok;
    };
  }
  bool Overlapped() const { return m_overlapped; }

 private:
  ReadFn m_read;
  int m_failAt;
  int m_calls = 0;  // under m_inside
  std::atomic<bool> m_inside{false};
  std::atomic<bool> m_overlapped{false};
};

std::string RandomBytes(std::size_t size) {
  test::Random random(20270104);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random.Below(256));
  return bytes;
}

TEST(SlicePipeline, HandsOnEverySliceInOrderWhateverTheBlocksAndHelpers) {
  const std::string program = RandomBytes((1 << 20) + 12345);
  for (std::size_t block : {std::size_t{1000}, kPipelineBlock, std::size_t{1} << 20}) {
    for (std::size_t helpers : {0, 1, 3}) {
      CheckedRead read(program, 0);
      std::string seen;
      bool sumsRight = true;
      std::uint64_t bytesRead = 0;
      EXPECT_TRUE(RunSlicePipeline<Slice>(
          read.Fn(), block, helpers, &bytesRead, kProduce, [&](Slice& slice) {
            // The bytes are still those the helper summed.
            sumsRight = sumsRight && slice.sum.Take() == SumOf(slice.data, slice.size);
            seen.append(reinterpret_cast<const char*>(slice.data), slice.size);
            return true;
          }));
      EXPECT_TRUE(seen == program) << "blocks of " << block << ", " << helpers << " helpers";
      EXPECT_TRUE(sumsRight);
      EXPECT_EQ(bytesRead, program.size());
      EXPECT_FALSE(read.Overlapped()) << "two reads at once";
    }
  }
}

TEST(SlicePipeline, AFailedReadEndsItAfterTheBlocksBeforeIt) {
  const std::string program = RandomBytes(10000);
  for (std::size_t helpers : {0, 2}) {
    CheckedRead read(program, 4);
    std::string seen;
    std::uint64_t bytesRead = 0;
    EXPECT_FALSE(
        RunSlicePipeline<Slice>(read.Fn(), 1000, helpers, &bytesRead, kProduce, [&](Slice& slice) {
          slice.sum.Take();
          seen.append(reinterpret_cast<const char*>(slice.data), slice.size);
          return true;
        }));
    EXPECT_EQ(seen, program.substr(0, 3000)) << helpers << " helpers";
  }
}

TEST(SlicePipeline, AStopEndsItAndNoHelpersWorkGoesOnAfter) {
  const std::string program = RandomBytes(1 << 20);
  std::atomic<int> worked{0};
  const auto produce = [&worked](const unsigned char* block, std::size_t size, auto&& emit,
                                 auto&& share) {
    ForEachSlice(block, size, [&](const unsigned char* data, std::size_t bytes) {
      ASSERT_NE(share.helpers, nullptr);
      Slice slice{data, bytes, {}};
      slice.sum = share.helpers->template Later<std::uint64_t>([data, bytes, &worked] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++worked;
        return SumOf(data, bytes);
      });
      emit(std::move(slice));
    });
  };
  CheckedRead read(program, 0);
  int taken = 0;
  std::uint64_t bytesRead = 0;
  EXPECT_TRUE(RunSlicePipeline<Slice>(read.Fn(), 4096, 2, &bytesRead, produce, [&](Slice& slice) {
    slice.sum.Take();
    return ++taken < 5;
  }));
  EXPECT_EQ(taken, 5);
  const int workedAtEnd = worked;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(worked, workedAtEnd);
}

TEST(HelperPool, MakesEachValueAndTakesWorkHandedFirstBeforeTheWorkWaiting) {
  HelperPool pool(1);
  ASSERT_EQ(pool.Size(), 1u);
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::vector<int> order;
  const auto note = [&](int n) {
    const std::lock_guard<std::mutex> lock(mutex);
    order.push_back(n);
    return n;
  };
  // The helper waits in the first piece of work while the others are handed.
  Pending<int> gate = pool.Later<int>([&] {
    std::unique_lock<std::mutex> lock(mutex);
    opened.wait(lock, [&] { return open; });
    return 0;
  });
  std::vector<Pending<int>> later;
  for (int n = 1; n <= 3; ++n) later.push_back(pool.Later<int>([&note, n] { return note(n); }));
  Pending<int> first = pool.Later<int>([&note] { return note(9); }, true);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  opened.notify_all();
  EXPECT_EQ(gate.Take(), 0);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(later[n - 1].Take(), n);
  EXPECT_EQ(first.Take(), 9);
  EXPECT_EQ(order, (std::vector<int>{9, 1, 2, 3}));
}

#endif  // ZARVEL_HAS_THREADS

}  // namespace
}  // namespace zarvel
