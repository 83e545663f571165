#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "file_system.h"

namespace zarvel {
namespace {

bool Fail(FileError* error, const std::string& path, int code) {
  if (error) *error = FileError{path, std::strerror(code)};
  return false;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    for (;;) {
      ssize_t n = ::read(m_fd.Get(), buffer, capacity);
      if (n >= 0) {
        *got = static_cast<std::size_t>(n);
        return true;
      }
      if (errno != EINTR) return Fail(error, m_path, errno);
    }
  }

 private:
  Descriptor m_fd;
  std::string m_path;
};

// Flushing is for a file that will replace a program; the working copy is
// scratch data that is mapped and deleted, and is only closed.
enum class OnCommit { kFlush, kClose };

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path, OnCommit onCommit)
      : m_fd(fd), m_path(std::move(path)), m_onCommit(onCommit) {}
  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    while (size > 0) {
      ssize_t n = ::write(m_fd.Get(), data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(error, m_path, errno);
      }
      data += n;
      size -= static_cast<std::size_t>(n);
      m_written += static_cast<std::uint64_t>(n);
    }
    StartWriteback();
    return true;
  }
  bool Commit(FileError* error) override {
    if (m_onCommit == OnCommit::kFlush && ::fsync(m_fd.Get()) != 0) {
      return Fail(error, m_path, errno);
    }
    if (::close(m_fd.Release()) != 0) return Fail(error, m_path, errno);
    return true;
  }

 private:
  // A file that will be flushed is sent to the disk while it is still being
  // written, a few MiB at a time, so that the flush at the end finds little
  // left to do. Only a hint: the flush still makes sure of everything.
  void StartWriteback() {
#ifdef __linux__
    constexpr std::uint64_t kWritebackStep = 8 << 20;
    if (m_onCommit != OnCommit::kFlush || m_written - m_sentToDisk < kWritebackStep) return;
    ::sync_file_range(m_fd.Get(), static_cast<off_t>(m_sentToDisk),
                      static_cast<off_t>(m_written - m_sentToDisk), SYNC_FILE_RANGE_WRITE);
    m_sentToDisk = m_written;
#endif
  }

  Descriptor m_fd;
  std::string m_path;
  OnCommit m_onCommit;
  std::uint64_t m_written = 0;
  std::uint64_t m_sentToDisk = 0;
};

// Refuses what is not a regular file, naming a folder as such.
bool RequireRegular(const struct stat& st, const std::string& path, FileError* error) {
  if (S_ISDIR(st.st_mode)) return Fail(error, path, EISDIR);
  if (!S_ISREG(st.st_mode)) return Fail(error, path, EINVAL);
  return true;
}

bool IsRegular(int fd, const std::string& path, FileError* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Fail(error, path, errno);
  return RequireRegular(st, path, error);
}

bool IsEmpty(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_size == 0;
}

// A symbolic link is replaced through: the file it names is rewritten.
std::string ResolveLinks(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return path;
}

}  // namespace

bool LocalFileSystem::GetSize(const std::string& path, std::uint64_t* size, FileError* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Fail(error, path, errno);
  if (!RequireRegular(st, path, error)) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::unique_ptr<InputFile> LocalFileSystem::OpenForReading(const std::string& path,
                                                           FileError* error) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    Fail(error, path, errno);
    return nullptr;
  }
  if (!IsRegular(fd.Get(), path, error)) return nullptr;
  return std::make_unique<PosixInputFile>(fd.Release(), path);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateForWriting(const std::string& path,
                                                              FileError* error) {
  // Lock before emptying, so that a file someone holds is never truncated.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.Get() < 0) {
    Fail(error, path, errno);
    return nullptr;
  }
  if (!IsRegular(fd.Get(), path, error)) return nullptr;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    Fail(error, path, errno == EWOULDBLOCK ? EBUSY : errno);
    return nullptr;
  }
  // An empty file is left as it is: on ext4 a truncation to zero makes the
  // first close start writing the whole new content to the disk, which the
  // working copy, scratch data, does not need.
  if (!IsEmpty(fd.Get()) && ::ftruncate(fd.Get(), 0) != 0) {
    Fail(error, path, errno);
    return nullptr;
  }
  return std::make_unique<PosixOutputFile>(fd.Release(), path, OnCommit::kClose);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateBeside(const std::string& target,
                                                          std::string* name, FileError* error) {
  std::string pattern = ResolveLinks(target) + ".zarvel-XXXXXX";
  Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.Get() < 0) {
    Fail(error, target, errno);
    return nullptr;
  }
  *name = pattern;
  return std::make_unique<PosixOutputFile>(fd.Release(), pattern, OnCommit::kFlush);
}

bool LocalFileSystem::Replace(const std::string& target, const std::string& replacement,
                              FileError* error) {
  std::string real = ResolveLinks(target);
  struct stat st {};
  mode_t mode = 0644;
  if (::stat(real.c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (::chmod(replacement.c_str(), mode) != 0) return Fail(error, target, errno);
  if (::rename(replacement.c_str(), real.c_str()) != 0) return Fail(error, target, errno);
  return true;
}

bool LocalFileSystem::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace zarvel
