#include "background_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "worker_thread.h"

namespace zarvel::posix {

// The thread takes no signal meant for the process (StartWorker). Without
// one, the file is flushed at its commit only.
BackgroundFlush::BackgroundFlush(int fd) : m_fd(fd) {
  StartWorker([this] { Run(); }, &m_thread);
}

void BackgroundFlush::Request(std::uint64_t written) {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requested = true;
    m_written = written;
  }
  m_wake.notify_one();
}

int BackgroundFlush::Error() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_error;
}

int BackgroundFlush::Stop() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
  return Error();
}

void BackgroundFlush::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_requested || m_stopping; });
    if (m_stopping) return;
    m_requested = false;
    const std::uint64_t written = m_written;
    lock.unlock();
    const int result = ::fdatasync(m_fd);
    const int error = result == 0 ? 0 : errno;
    if (result == 0 && written > m_dropped) {  // a hint: clean pages alone go
      ::posix_fadvise(m_fd, static_cast<off_t>(m_dropped), static_cast<off_t>(written - m_dropped),
                      POSIX_FADV_DONTNEED);
      m_dropped = written;
    }
    lock.lock();
    if (m_error == 0) m_error = error;
  }
}

}  // namespace zarvel::posix
