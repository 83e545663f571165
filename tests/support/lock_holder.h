#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zarvel::test {

// Another program: a child process that opens `path` with `openFlags`, locks
// it with `lock` (which says whether that worked) and holds it until this
// object is destroyed.
class LockHolder {
 public:
  LockHolder(const std::string& path, int openFlags, const std::function<bool(int fd)>& lock) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(m_release), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      const int fd = ::open(path.c_str(), openFlags);
      char c = lock(fd) ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(m_release[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() {
    (void)!::write(m_release[1], "x", 1);
    ::waitpid(m_pid, nullptr, 0);
    ::close(m_release[0]);
    ::close(m_release[1]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  pid_t m_pid = -1;
  int m_release[2] = {-1, -1};
};

}  // namespace zarvel::test
