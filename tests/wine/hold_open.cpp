// zarvel-hold-open: another program that has a file open while a command
// runs, for scripts/test.d/50-wine.sh.
//
//   zarvel-hold-open read|write FILE COMMAND [ARGUMENT...]
//
// "read" opens FILE for reading, sharing reads only (nobody may write it);
// "write" opens it for writing, sharing reads and writes. COMMAND runs
// meanwhile; its exit status is this program's (125 when FILE or COMMAND
// cannot be opened or started).

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kCannot = 125;

std::wstring Quoted(const std::wstring& argument) {
  return L"\"" + argument + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 3 ? argv[1] : L"";
  if (mode != L"read" && mode != L"write") {
    std::fputs("usage: zarvel-hold-open read|write FILE COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const bool write = mode == L"write";
  HANDLE held = ::CreateFileW(argv[2], write ? GENERIC_WRITE : GENERIC_READ,
                              write ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "zarvel-hold-open: cannot open the file (%lu)\n", ::GetLastError());
    return kCannot;
  }
  std::wstring commandLine = Quoted(argv[3]);
  for (int i = 4; i < argc; ++i) commandLine += L" " + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD status = kCannot;
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    std::fprintf(stderr, "zarvel-hold-open: cannot start the command (%lu)\n", ::GetLastError());
  }
  ::CloseHandle(held);
  return static_cast<int>(status);
}
