#include "background_flush.h"

#include <unistd.h>

#include <cerrno>

#include "worker_thread.h"

namespace zarvel::posix {

// The thread takes no signal meant for the process (StartWorker). Without
// one, the file is flushed at its commit only.
BackgroundFlush::BackgroundFlush(int fd) : m_fd(fd) {
  StartWorker([this] { Run(); }, &m_thread);
}

void BackgroundFlush::Request() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_requested = true;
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
    lock.unlock();
    const int result = ::fdatasync(m_fd);
    const int error = result == 0 ? 0 : errno;
    lock.lock();
    if (m_error == 0) m_error = error;
  }
}

}  // namespace zarvel::posix
