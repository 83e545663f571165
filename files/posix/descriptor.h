#pragma once

// Small pieces shared by the POSIX file layer.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_system.h"

namespace zarvel::posix {

// Owns one file descriptor and closes it.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = other.Release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void Reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Fills *error with the file and the system's error number `code`; false.
bool Fail(FileError* error, const std::string& path, int code);

FileIdentity IdentityOf(const struct stat& st);

// Refuses what is not a regular file, naming a folder as such.
bool RequireRegular(const struct stat& st, const std::string& path, FileError* error);

// Opens an existing regular file without blocking on a FIFO or a device and
// without following a link when `followLinks` is false. The status of the
// open file goes to *st.
Descriptor OpenRegular(const std::string& path, int flags, bool followLinks, struct stat* st,
                       FileError* error);

// Holds the file open on `fd` from programs that lock it for writing
// (flock and fcntl locks). A file such a program holds is refused as in use
// (FileError::Code::kInUse).
bool HoldFromWriters(int fd, const std::string& path, FileError* error);

// Whether the error `code` of link() says the file system gives no file a
// second name (FAT, some network shares) or this file no more of them.
bool MeansNoLinks(int code);

// Renames `from` to `to` unless `to` exists (errno EEXIST), also where the
// file system cannot rename without replacing.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Whether the folder is marked append-only or immutable, where no name may
// be removed or renamed.
bool FolderForbidsRemoval(const std::string& folder);

// Flushes the folder that holds `path`, so that a rename in it is durable.
bool FlushFolderOf(const std::string& path, FileError* error);

std::string FolderOf(const std::string& path);
// `length` random letters and digits, for a name nobody can guess.
std::string RandomName(std::size_t length);
std::string NameOf(const std::string& path);

}  // namespace zarvel::posix
