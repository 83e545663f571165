/*
 * Opens a file for this process alone, reads it at given offsets and maps it for reading and
 * writing, through Win32 calls. The handle from OpenExclusive goes to CreateMapping, whose handle
 * goes to MapView, and file, mapping and view each have their own closing call. A failure comes
 * back as false or null with its cause left in the thread's last error, so LastError must be asked
 * before another system call overwrites it.
 */
#include <windows.h>

#include "handle.h"
#include "native_mapping.h"
#include "win32_text.h"

namespace zarvel::native {

Handle InvalidHandle() {
  return INVALID_HANDLE_VALUE;
}

bool OpenExclusive(const std::string& path, bool /*ownLink*/, Handle* file) {
  HANDLE h = ::CreateFileW(win32::FileApiPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  *file = h;
  return true;
}

bool ReadAt(Handle file, std::uint64_t offset, unsigned char* buffer, std::size_t capacity,
            std::size_t* got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  // ReadFile counts in 32 bits, so one call asks for at most 1 GiB: with a capacity of 5 GiB, *got
  // is 1 GiB at most, and the caller has to go by *got.
  const DWORD want = static_cast<DWORD>(capacity < (1u << 30) ? capacity : (1u << 30));
  // With an OVERLAPPED offset, a read at or past the end fails with ERROR_HANDLE_EOF; that counts
  // as success with *got 0.
  if (!::ReadFile(file, buffer, want, &read, &at) && ::GetLastError() != ERROR_HANDLE_EOF) {
    return false;
  }
  *got = read;
  return true;
}

bool IdentifyOpen(Handle file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  *identity = win32::IdentityOf(file, info);
  return true;
}

// The file is open without sharing: nobody else can write it, cut it or
// grow it while it is, so there is nothing to watch.
Handle WatchWrites(Handle /*file*/) {
  return INVALID_HANDLE_VALUE;
}

bool WatchSawWrites(Handle /*watch*/) {
  return false;
}

void CloseWatch(Handle /*watch*/) {}

int LastError() {
  return static_cast<int>(::GetLastError());
}

bool MeansInUse(int code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool CreateMapping(Handle file, Handle* mapping) {
  // The two zeros size the mapping to the file as it is now, which fails for an empty file.
  // Failure is null here, not INVALID_HANDLE_VALUE.
  HANDLE h = ::CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (!h) return false;
  *mapping = h;
  return true;
}

std::uint32_t AllocationGranularity() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwAllocationGranularity ? info.dwAllocationGranularity : 65536;
}

bool FileSize(Handle file, std::uint64_t* size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(file, &value)) return false;
  *size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

unsigned char* MapView(Handle /*file*/, Handle mapping, std::uint32_t length) {
  return static_cast<unsigned char*>(
      ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, length));
}

void UnmapView(unsigned char* view, std::uint32_t /*length*/) {
  ::UnmapViewOfFile(view);
}

void CloseMapping(Handle mapping) {
  ::CloseHandle(mapping);
}

void CloseFile(Handle file) {
  ::CloseHandle(file);
}

}  // namespace zarvel::native
