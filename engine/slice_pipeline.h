#pragma once

// A program read a block at a time and taken in two stages. The first,
// `produce(block, size, emit, share)`, reads each block and makes messages
// of it, emit(Message&&) for each; the second, `consume(Message&)`, takes
// them in order and says false to stop. Where the first stage can do work
// that the second would otherwise do, share() says whether to do it: true
// while the second stage has kShareWhenWaiting messages waiting or more
// (the first stage is ahead, so it takes on more), and always when the
// stages take turns. Such work that needs nothing of the slices before it
// may go to share.helpers instead, where there are any (HelperPool, with up
// to `helpers` threads, started only when the stages run side by side): its
// value is then Pending in the message, and the second stage takes it
// before the message's bytes may go. With threads, the first runs on a
// thread of its own while the second takes what it made before, so that
// the two stages of a slow reading run side by side; up to kPipelineBlocks
// blocks are in flight (one more where helpers read the next block ahead),
// and a block's bytes stay as they were until every message of it was
// consumed. Without threads (or when the system gives none), and for a
// program the first block holds whole, the stages run one after the other
// on the calling thread, block by block.
//
// Like ReadBlocks: false when a read failed (the messages of the blocks
// before it are all consumed); true at the end of the program or when
// `consume` stopped. The first stage has ended when this returns, so what it
// holds may be read again on the calling thread.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "helper_pool.h"
#include "spin_wait.h"
#include "stream_io.h"
#include "worker_thread.h"

#ifdef ZARVEL_HAS_THREADS
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#endif

namespace zarvel {

inline constexpr std::size_t kPipelineBlocks = 3;
// The alignment of what one stage writes as it goes, so that it shares no
// line of memory with what the other writes: two processors that write to
// the same line (or to the pair of lines their prefetchers fetch together)
// take it from each other at every write.
inline constexpr std::size_t kStageAlignment = 128;
// The most the first stage reads at a time: the blocks in flight stay in the
// processor's caches until the second stage reads them.
inline constexpr std::size_t kPipelineBlock = 256 << 10;
// The bytes a first stage makes a message of: small enough that the second
// starts soon and follows closely, large enough that few messages pass.
inline constexpr std::size_t kPipelineSlice = 64 << 10;
// The messages waiting for the second stage from which the first takes on
// work the second could do.
inline constexpr std::uint64_t kShareWhenWaiting = 2;

// What the first stage may take on of the second's work: now() says whether
// to do it itself; `helpers` (null without any) take the work that needs
// nothing of the slices before it.
template <typename Now>
struct StageShare {
  Now now;
#ifdef ZARVEL_HAS_THREADS
  HelperPool* helpers = nullptr;
#endif
  bool operator()() const {
    return now();
  }
};

template <typename Now>
StageShare<Now> ShareBy(Now now) {
  return StageShare<Now>{std::move(now)};
}

// Calls take(slice, size) for each slice of at most kPipelineSlice bytes of
// [data, data + size).
template <typename Take>
void ForEachSlice(const unsigned char* data, std::size_t size, Take&& take) {
  while (size > 0) {
    const std::size_t slice = std::min(size, kPipelineSlice);
    take(data, slice);
    data += slice;
    size -= slice;
  }
}

namespace pipeline_detail {

#ifdef ZARVEL_HAS_THREADS
// What a read of a block gave.
struct BlockRead {
  bool ok = true;
  std::size_t got = 0;
};

// Reads the next bytes into `block`, made of `size` bytes the first time.
inline BlockRead ReadBlock(const ReadFn& read, std::vector<unsigned char>& block,
                           std::size_t size) {
  if (block.empty()) block.resize(size);
  BlockRead result;
  result.ok = read(block.data(), block.size(), &result.got);
  return result;
}

// What the two stages share: the messages made and not yet taken (a block's
// end as a message of none), how many blocks the second stage is done with,
// and how the first ended.
template <typename Message>
class Queue {
 public:
  // With `blocks` blocks in flight at most.
  explicit Queue(std::size_t blocks) : m_blocks(blocks) {}

  void Push(std::optional<Message> message) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopped) return;
      m_items.push_back(std::move(message));
      ++m_pushed;
    }
    m_changed.notify_all();
  }
  // How many messages wait for the second stage, read without the mutex.
  std::uint64_t Waiting() const {
    return m_pushed.load(std::memory_order_relaxed) - m_popped.load(std::memory_order_relaxed);
  }
  // The next message, a block's end (nullopt inside), or the end (false).
  bool Pop(std::optional<Message>* item) {
    SpinUntil([this] { return Waiting() != 0 || m_ended.load(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_items.empty() || m_ended; });
    if (m_items.empty()) return false;
    *item = std::move(m_items.front());
    m_items.pop_front();
    m_popped.store(m_popped.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
  }
  void ReleaseBlock() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      ++m_released;
    }
    m_changed.notify_all();
  }
  // Waits until block number `block` may be read into; false once stopped.
  bool WaitForBlock(std::uint64_t block) {
    const auto free = [&] { return BlockFree(block); };
    SpinUntil(free);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, free);
    return !m_stopped;
  }
  // Whether block number `block` may be read into now (or it is stopped).
  bool BlockFree(std::uint64_t block) const {
    return m_stopped.load() || block - m_released.load() < m_blocks;
  }
  void End(bool readFailed) {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_readFailed = readFailed;
      m_ended = true;
    }
    m_changed.notify_all();
  }
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_stopped = true;
    }
    m_changed.notify_all();
  }
  bool ReadFailed() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_readFailed;
  }

 private:
  const std::size_t m_blocks;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::optional<Message>> m_items;
  // Changed under the mutex; read without it while spinning.
  std::atomic<std::uint64_t> m_pushed{0};
  std::atomic<std::uint64_t> m_popped{0};  // written by the second stage alone
  std::atomic<std::uint64_t> m_released{0};
  std::atomic<bool> m_ended{false};
  std::atomic<bool> m_stopped{false};
  bool m_readFailed = false;
};

#endif  // ZARVEL_HAS_THREADS

// Both stages of one block on the calling thread, where the first always
// takes on the work it may share; false once `consume` stopped.
template <typename Message, typename Produce, typename Consume>
bool TakeInTurn(const unsigned char* block, std::size_t size, Produce& produce, Consume& consume) {
  bool stopped = false;
  produce(
      block, size, [&](Message&& message) { stopped = stopped || !consume(message); },
      ShareBy([] { return true; }));
  return !stopped;
}

// Both stages on the calling thread, the program read into `buffer`.
template <typename Message, typename Produce, typename Consume>
bool RunInTurn(std::vector<unsigned char>& buffer, const ReadFn& read, std::uint64_t* bytesRead,
               Produce& produce, Consume& consume) {
  return ReadBlocksInto(buffer, read, bytesRead, [&](const unsigned char* block, std::size_t size) {
    return TakeInTurn<Message>(block, size, produce, consume);
  });
}

}  // namespace pipeline_detail

template <typename Message, typename Produce, typename Consume>
bool RunSlicePipeline(const ReadFn& read, std::size_t blockSize, std::size_t helpers,
                      std::uint64_t* bytesRead, Produce&& produce, Consume&& consume) {
#ifdef ZARVEL_HAS_THREADS
  const std::size_t size = std::clamp<std::size_t>(blockSize, 1, kPipelineBlock);
  // A block's memory is made on the thread that first reads into it, once:
  // the first here, the others on the worker (or a helper), while this
  // thread goes on. One more is in flight where helpers read ahead (below).
  std::vector<std::vector<unsigned char>> blocks(kPipelineBlocks + 1);
  blocks[0].resize(size);
  // The first block is read here: a program that it holds whole is taken in
  // turn, with no thread started for it.
  std::size_t firstGot = 0;
  if (!read(blocks[0].data(), size, &firstGot)) return false;
  if (firstGot == 0) return true;
  *bytesRead += firstGot;
  // The rest in turn, after the block read here.
  const auto inTurn = [&] {
    return !pipeline_detail::TakeInTurn<Message>(blocks[0].data(), firstGot, produce, consume) ||
           pipeline_detail::RunInTurn<Message>(blocks[0], read, bytesRead, produce, consume);
  };
  if (firstGot < size) return inTurn();
  // Declared after the blocks, so that it ends before them: the work of its
  // helpers reads them.
  HelperPool pool(helpers == kDefaultHelpers ? DefaultPipelineHelpers() : helpers);
  const std::size_t inFlight = pool.Size() != 0 ? kPipelineBlocks + 1 : kPipelineBlocks;
  pipeline_detail::Queue<Message> queue(inFlight);
  std::uint64_t readByWorker = 0;
  auto share = ShareBy([&queue] { return queue.Waiting() >= kShareWhenWaiting; });
  if (pool.Size() != 0) share.helpers = &pool;
  const auto first = [&] {
    std::optional<Pending<pipeline_detail::BlockRead>> ahead;  // the next block's read
    for (std::uint64_t n = 0; queue.WaitForBlock(n); ++n) {
      std::vector<unsigned char>& block = blocks[n % inFlight];
      pipeline_detail::BlockRead got{true, firstGot};  // the first block is read already
      if (ahead) {
        got = ahead->Take();
        ahead.reset();
      } else if (n != 0) {
        got = pipeline_detail::ReadBlock(read, block, size);
      }
      if (!got.ok || got.got == 0) {
        queue.End(!got.ok);
        return;
      }
      if (n != 0) readByWorker += got.got;
      // A helper reads the next block while this one is scanned, where its
      // memory is free by then, before any other work it has; the reads
      // still come one after another.
      if (pool.Size() != 0 && queue.BlockFree(n + 1)) {
        ahead = pool.Later<pipeline_detail::BlockRead>(
            [&read, &next = blocks[(n + 1) % inFlight], size] {
              return pipeline_detail::ReadBlock(read, next, size);
            },
            true);
      }
      produce(
          block.data(), got.got, [&queue](Message&& message) { queue.Push(std::move(message)); },
          share);
      queue.Push(std::nullopt);  // the block's end
    }
  };
  std::thread worker;
  if (!StartWorker(first, &worker)) return inTurn();
  std::optional<Message> item;
  bool stopped = false;
  while (!stopped && queue.Pop(&item)) {
    if (!item) {
      queue.ReleaseBlock();
    } else if (!consume(*item)) {
      stopped = true;
    }
  }
  queue.Stop();
  worker.join();
  *bytesRead += readByWorker;
  return stopped || !queue.ReadFailed();
#else
  (void)helpers;
  std::vector<unsigned char> buffer(std::max<std::size_t>(blockSize, 1));
  return pipeline_detail::RunInTurn<Message>(buffer, read, bytesRead, produce, consume);
#endif
}

}  // namespace zarvel
