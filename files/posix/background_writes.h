#pragma once

// Writes a file from a thread of its own: Write copies the bytes and
// returns while the thread writes them, so that the caller makes the next
// bytes meanwhile. One block is in flight at a time: a Write waits until
// the thread is done with the one before it. The first error stays and
// every later call gives it; nothing after a failed write is written.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvel::posix {

class BackgroundWrites {
 public:
  // Writes all of `size` bytes and says 0, or the errno of what failed.
  using WriteAll = std::function<int(const unsigned char* data, std::size_t size)>;

  // Started() is false when the system gave no thread.
  explicit BackgroundWrites(WriteAll writeAll);
  ~BackgroundWrites();
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  bool Started() const { return m_thread.joinable(); }
  // Hands the bytes over; 0, or the errno of a write that failed before.
  int Write(const unsigned char* data, std::size_t size);
  // Waits until every byte handed over is written: 0 or the first errno.
  int Drain();

 private:
  void Run();
  // Under m_mutex: waits until the thread holds no block.
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  WriteAll m_writeAll;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<unsigned char> m_block;  // the block in flight, while m_pending
  bool m_pending = false;
  bool m_stopping = false;
  int m_error = 0;
  std::thread m_thread;  // last: it starts when all the rest is there
};

}  // namespace zarvel::posix
