#include "in_place.h"

#include <fcntl.h>
#include <sys/file.h>

#include <csignal>
#include <vector>

namespace zarvel::posix {
namespace {

bool WriteAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = RetryInterrupted([&] { return ::pwrite(fd, data, size, offset); });
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

bool HoldAlone(int fd) {
  // A zero l_start and l_len cover the whole file, however far it grows. The fcntl lock meets
  // programs that flock may miss; where it is unsupported (EINVAL, ENOLCK), flock alone suffices.
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
         (::fcntl(fd, F_OFD_SETLK, &range) == 0 || errno == EINVAL || errno == ENOLCK);
}

bool CopyContentInto(int source, int target, const std::function<bool()>& alone) {
  const auto stillAlone = [&] {
    if (!alone || alone()) return true;
    errno = EBUSY;
    return false;
  };
  std::vector<unsigned char> block(1 << 20);
  off_t offset = 0;
  for (;;) {
    const ssize_t n =
        RetryInterrupted([&] { return ::pread(source, block.data(), block.size(), offset); });
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAllAt(target, block.data(), static_cast<std::size_t>(n), offset)) return false;
    if (!stillAlone()) return false;
    offset += n;
  }
  return ::ftruncate(target, offset) == 0 && ::fdatasync(target) == 0 && stillAlone();
}

Lease TakeLease(int fd) {
  // A break is seen by asking, never by a signal: SIGIO would end the run,
  // SIGURG is ignored unless asked for, and no owner gets none at all.
  ::fcntl(fd, F_SETSIG, SIGURG);
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
    return errno == EAGAIN || errno == EBUSY ? Lease::kOpenElsewhere : Lease::kUnavailable;
  }
  ::fcntl(fd, F_SETOWN, 0);
  return Lease::kHeld;
}

bool LeaseHeld(int fd) {
  return ::fcntl(fd, F_GETLEASE) == F_WRLCK;
}

Descriptor OpenInPlace(const std::string& path, std::uint64_t device, std::uint64_t index,
                       struct stat* st, FileError* error) {
  Descriptor fd = OpenRegular(path, O_RDWR, true, st, error);
  if (!fd.Valid()) return fd;
  if (static_cast<std::uint64_t>(st->st_dev) != device ||
      static_cast<std::uint64_t>(st->st_ino) != index) {
    FailChanged(error, path);
    return Descriptor();
  }
  if (!HoldAlone(fd.Get())) {
    FailWith(error, path, FileError::Code::kInUse);
    return Descriptor();
  }
  return fd;
}

}  // namespace zarvel::posix
