#pragma once

// Tests that need another process (locks and users belong to processes, so
// "another program" is a child) or another user.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zarvel::test {

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a child process and returns its exit status (or 128 +
// the signal that ended it).
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// InChild as the user nobody, with no supplementary groups; 99 where the
// child cannot become nobody.
inline int AsNobody(const std::function<int()>& body) {
  return InChild([&body] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      return 99;
    }
    return body();
  });
}

}  // namespace zarvel::test
