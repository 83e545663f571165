#include "descriptor.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zarvel::posix {

bool Fail(FileError* error, const std::string& path, int code) {
  return FailWith(error, path, FileError::Code::kSystem, code);
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.index = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  identity.links = static_cast<std::uint32_t>(st.st_nlink);
  return identity;
}

bool RequireRegular(const struct stat& st, const std::string& path, FileError* error) {
  if (S_ISDIR(st.st_mode)) return Fail(error, path, EISDIR);
  if (!S_ISREG(st.st_mode)) return Fail(error, path, EINVAL);
  return true;
}

Descriptor OpenRegular(const std::string& path, int flags, bool followLinks, struct stat* st,
                       FileError* error) {
  const int how = flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
  Descriptor fd(RetryInterrupted([&] { return ::open(path.c_str(), how); }));
  if (!fd.Valid()) {
    const int code = errno == ELOOP && !followLinks ? EINVAL : errno;
    Fail(error, path, code);
    errno = code;  // for callers that tell a missing file from others
    return Descriptor();
  }
  if (::fstat(fd.Get(), st) != 0) {
    Fail(error, path, errno);
    return Descriptor();
  }
  if (!RequireRegular(*st, path, error)) return Descriptor();
  // Regular files never block; reads and writes go on as usual.
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {

bool Busy(int code) {
  return code == EWOULDBLOCK || code == EAGAIN || code == EACCES;
}

}  // namespace

bool HoldFromWriters(int fd, const std::string& path, FileError* error) {
  if (RetryInterrupted([&] { return ::flock(fd, LOCK_SH | LOCK_NB); }) != 0) {
    return Busy(errno) ? FailWith(error, path, FileError::Code::kInUse) : Fail(error, path, errno);
  }
  // A lock of this open file (not of the process), so that closing another
  // descriptor of ours never drops it. It meets fcntl and lockf locks.
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  if (RetryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &range); }) != 0) {
    if (Busy(errno)) return FailWith(error, path, FileError::Code::kInUse);
    // File systems without record locks (some network ones) admit no lock
    // to respect.
    if (errno != EINVAL && errno != ENOLCK && errno != EOPNOTSUPP) return Fail(error, path, errno);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string RandomName(std::size_t length) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[64] = {};
  if (length > sizeof bytes) length = sizeof bytes;
  if (::getrandom(bytes, length, 0) != static_cast<ssize_t>(length)) {
    // No entropy to be had: the time and the process still make clashes rare,
    // and every caller makes its file exclusively.
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                         static_cast<std::uint64_t>(::time(nullptr));
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 7));
  }
  std::string name(length, 'X');
  for (std::size_t i = 0; i < length; ++i) name[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return name;
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MeansNoLinks(int code) {
  return code == EPERM || code == EMLINK || code == EXDEV || code == ENOTSUP ||
         code == EOPNOTSUPP || code == ENOSYS;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a link, which never
  // replaces, then the old name gone.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool FolderForbidsRemoval(const std::string& folder) {
  Descriptor fd(RetryInterrupted(
      [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); }));
  int flags = 0;
  if (!fd.Valid() || ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

bool FlushFolderOf(const std::string& path, FileError* error) {
  const std::string folder = FolderOf(path);
  Descriptor fd(
      RetryInterrupted([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!fd.Valid()) return Fail(error, folder, errno);
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) return Fail(error, folder, errno);
  return true;
}

}  // namespace zarvel::posix
