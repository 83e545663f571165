#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native_mapping.h"

namespace zarvel::native {

Handle InvalidHandle() {
  return -1;
}

bool OpenExclusive(const std::string& path, Handle* file) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A lock that another opener holds refuses this one, like a file opened
  // without sharing.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
  void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  return view == MAP_FAILED ? nullptr : static_cast<unsigned char*>(view);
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
