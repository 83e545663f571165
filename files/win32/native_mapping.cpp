#include <windows.h>

#include "native_mapping.h"
#include "win32_text.h"

namespace zarvel::native {

Handle InvalidHandle() {
  return INVALID_HANDLE_VALUE;
}

bool OpenExclusive(const std::string& path, Handle* file) {
  HANDLE h = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  *file = h;
  return true;
}

int LastError() {
  return static_cast<int>(::GetLastError());
}

bool MeansInUse(int code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool CreateMapping(Handle file, Handle* mapping) {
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
