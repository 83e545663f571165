/*
 * Turns a command line or a drop handle into a list of full UTF-8 paths; both routes pass their
 * names through FullPath.
 */
#include "outside_files.h"

#include "win32_text.h"

namespace zarvel::ui {
namespace {

std::string FullPath(const std::wstring& path) {
  // The sizing call counts the terminator and the filling call does not: a full path of 8
  // characters gives 9, then 8. On failure the path is kept as given.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return win32::Narrow(path);
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return win32::Narrow(path);
  full.resize(length);
  return win32::Narrow(full);
}

}  // namespace

std::vector<std::string> CommandLineFiles(const wchar_t* commandLine) {
  std::vector<std::string> files;
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(commandLine, &count);
  if (!args) return files;
  // Argument 0 is the program's own name.
  for (int i = 1; i < count; ++i) {
    if (args[i][0] != L'\0') files.push_back(FullPath(args[i]));
  }
  ::LocalFree(args);
  return files;
}

std::vector<std::string> TakeDroppedFiles(HDROP drop) {
  std::vector<std::string> files;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    // One more for the terminator DragQueryFileW writes, cut off again below.
    std::wstring name(length + 1, L'\0');
    ::DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    files.push_back(FullPath(name));
  }
  ::DragFinish(drop);
  return files;
}

}  // namespace zarvel::ui
