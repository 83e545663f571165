#include "worker_thread.h"

#ifdef ZARVEL_HAS_THREADS

#include <system_error>

#ifndef _WIN32
#include <signal.h>
#endif

namespace zarvel {
namespace {

#ifndef _WIN32
// Blocks the signals sent to the process on the calling thread, while it
// lives: a thread started meanwhile keeps that mask. The signals of a
// fault (a cut mapped file) stay open: blocked, they would end the process.
class ProcessSignalsBlocked {
 public:
  ProcessSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
      sigdelset(&blocked, fault);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &m_before);
  }
  ~ProcessSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
  ProcessSignalsBlocked(const ProcessSignalsBlocked&) = delete;
  ProcessSignalsBlocked& operator=(const ProcessSignalsBlocked&) = delete;

 private:
  sigset_t m_before;
};
#else
struct ProcessSignalsBlocked {};
#endif

}  // namespace

bool StartWorker(std::function<void()> work, std::thread* thread) {
  const ProcessSignalsBlocked blocked;
  try {
    *thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace zarvel

#endif  // ZARVEL_HAS_THREADS
