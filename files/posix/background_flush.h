#pragma once

// Flushes a file that is still being written to the disk from a thread of
// its own, so that the flush at the end, which the replace waits for, finds
// little left to do: on a disk with a write cache of its own, a flush takes
// time in proportion to what was written since the last one. What a flush
// made durable is then dropped from the system's cache, so that the file's
// next pages take the memory its flushed ones held.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zarvel::posix {

class BackgroundFlush {
 public:
  // `fd` stays open until Stop() returned or this is destroyed.
  explicit BackgroundFlush(int fd);
  ~BackgroundFlush() { Stop(); }
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // Flushes what was written so far, the file's first `written` bytes: now,
  // or after the flush under way.
  void Request(std::uint64_t written);
  // The errno of the first flush that failed; 0 while none did.
  int Error();
  // Waits for the flush under way and ends the thread; Error() after it.
  int Stop();

 private:
  void Run();

  const int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_requested = false;
  std::uint64_t m_written = 0;  // what the next flush makes durable
  std::uint64_t m_dropped = 0;  // the first bytes dropped from the cache; the thread's alone
  bool m_stopping = false;
  int m_error = 0;
  std::thread m_thread;
};

}  // namespace zarvel::posix
