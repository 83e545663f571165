#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "native_mapping.h"
#include "posix/descriptor.h"

namespace zarvel::native {

Handle InvalidHandle() {
  return -1;
}

bool OpenExclusive(const std::string& path, bool ownLink, Handle* file) {
  // Never blocks, on a FIFO or a device at that name either.
  const int follow = ownLink ? 0 : O_NOFOLLOW;
  int fd = posix::RetryInterrupted(
      [&] { return ::open(path.c_str(), O_RDWR | follow | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  if (fd < 0) return false;
  struct stat st {};
  // A lock that another opener holds refuses this one, like a file opened
  // without sharing.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      posix::RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    ::close(fd);
    return false;
  }
  *file = fd;
  return true;
}

bool CreateMapping(Handle file, Handle* mapping) {
  *mapping = file;
  return true;
}

std::uint32_t AllocationGranularity() {
  return 65536;
}

bool FileSize(Handle file, std::uint64_t* size) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

unsigned char* MapView(Handle file, Handle /*mapping*/, std::uint32_t length) {
  if (length == 0) return nullptr;
  // Memory or mapping slots may be short for a moment under load: a few
  // tries, a little apart, before giving up.
  for (int attempt = 0;; ++attempt) {
    void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (view != MAP_FAILED) return static_cast<unsigned char*>(view);
    if ((errno != EAGAIN && errno != ENOMEM) || attempt == 3) return nullptr;
    ::usleep(1000u << (3 * attempt));
  }
}

bool ReadAt(Handle file, std::uint64_t offset, unsigned char* buffer, std::size_t capacity,
            std::size_t* got) {
  const ssize_t n = posix::RetryInterrupted(
      [&] { return ::pread(file, buffer, capacity, static_cast<off_t>(offset)); });
  if (n < 0) return false;
  *got = static_cast<std::size_t>(n);
  return true;
}

bool IdentifyOpen(Handle file, FileIdentity* identity) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return false;
  *identity = posix::IdentityOf(st);
  return true;
}

// An exclusive flock binds only programs that ask for locks: any other can
// still write the file or cut it. inotify sees every such write (write,
// truncate, fallocate) but those through a mapping, which change the
// file's times instead, and nothing written through our own view. The
// watch is set through the open file itself, never through a name that
// may meanwhile lead elsewhere.
Handle WatchWrites(Handle file) {
  posix::Descriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  if (!watch.Valid() || ::inotify_add_watch(watch.Get(), self.c_str(), IN_MODIFY) < 0) return -1;
  return watch.Release();
}

bool WatchSawWrites(Handle watch) {
  if (watch < 0) return false;
  alignas(struct inotify_event) char events[4096];
  const ssize_t n = posix::RetryInterrupted([&] { return ::read(watch, events, sizeof events); });
  return n > 0;
}

void CloseWatch(Handle watch) {
  if (watch >= 0) ::close(watch);
}

int LastError() {
  return errno;
}

bool MeansInUse(int code) {
  return code == EWOULDBLOCK;
}

void UnmapView(unsigned char* view, std::uint32_t length) {
  ::munmap(view, length);
}

// The mapping has no handle of its own here: the file's descriptor stands in.
void CloseMapping(Handle /*mapping*/) {}

void CloseFile(Handle file) {
  ::close(file);
}

}  // namespace zarvel::native
