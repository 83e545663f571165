#include "background_flush.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace zarvel::posix {
namespace {

// The thread takes no signal meant for the process (a stop, an interrupt):
// those are handled where the run's own thread can clean up.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &m_before);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t m_before;
};

}  // namespace

BackgroundFlush::BackgroundFlush(int fd) : m_fd(fd) {
  const SignalsBlocked blocked;  // the new thread starts with this mask
  m_thread = std::thread([this] { Run(); });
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
