#include "last_close.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

namespace zarvel::posix {
namespace {

// Closes every descriptor but `a` and `b` (-1 for none). The new
// processes leave nothing of this one's open, and end with nothing open.
void KeepOnly(int a, int b) {
  const auto low = static_cast<unsigned>(b < 0 ? a : std::min(a, b));
  const auto high = static_cast<unsigned>(std::max(a, b));
  if (low > 0) ::close_range(0, low - 1, 0);
  if (high > low + 1) ::close_range(low + 1, high - 1, 0);
  ::close_range(high + 1, ~0U, 0);
}

// Waits until every writer of the pipe `fd` reads from is gone.
void AwaitEnd(int fd) {
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

// In the process that frees the file, where only async-signal-safe calls
// are allowed: keeps the file and the pipe's end to read, waits until every
// writer of the pipe is gone, that is until the process that replaced the
// program has closed the file, then closes it.
[[noreturn]] void FreeWhenLetGo(int file, int letGo) {
  KeepOnly(file, letGo);
  AwaitEnd(letGo);
  ::close(file);
  ::close(letGo);
  ::_exit(0);
}

// Starts the process that frees the file. The child started here starts it
// and ends, so that it is no child of this process: nothing here waits for
// it, and it is reaped where orphans are. That child ends only once the
// new process has closed every other descriptor (`ready` then reads its
// end), and this waits for that: no lock or file of this process stays
// held after this returns. Both start with _Fork, which runs no handler
// another library set for a fork: those may take locks that a thread of
// this process held, and the new processes call nothing but the system.
void StartFreeing(int file, int letGo) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  const pid_t child = ::_Fork();
  if (child == 0) {
    if (::_Fork() == 0) FreeWhenLetGo(file, letGo);  // ready[1] closes there
    KeepOnly(ready[0], -1);
    AwaitEnd(ready[0]);
    ::close(ready[0]);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(ready[0]);
  if (child < 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void CloseReplaced(Descriptor fd) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return;  // fd closes here
  const Descriptor letGoRead(pipe[0]);
  const Descriptor letGoWrite(pipe[1]);
  // No signal reaches the new processes before they block them all: this
  // process's handlers are not theirs to run.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  StartFreeing(fd.Get(), letGoRead.Get());
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  fd.Reset();  // then the pipe's ends: the file is let go
}

}  // namespace zarvel::posix
