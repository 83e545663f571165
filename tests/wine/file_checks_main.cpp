// zarvel-file-checks: the Windows file layer (LocalFileSystem) on real
// files under Wine, run by scripts/test.d/50-wine.sh:
//
//   zarvel-file-checks EMPTY_FOLDER
//   zarvel-file-checks leave FOLDER LEDGER | sweep FOLDER LEDGER WORKIN stays|goes
//
// Other programs' opens, read-only, changed and hard-linked programs, kept
// attributes, fresh files and leftovers, name lengths. Exit status 0 when
// every check passed.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "file_checks.h"
#include "handle.h"
#include "win32_text.h"

using namespace zarvel::wine_test;

namespace zarvel::wine_test {

std::string FileCheckContext::Folder(const std::string& name) {
  const std::string folder = root + name + "\\";
  ::CreateDirectoryW(win32::FileApiPath(folder).c_str(), nullptr);
  return folder;
}

std::string ReadAll(const std::string& path) {
  HANDLE file = ::CreateFileW(win32::FileApiPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(unreadable)";
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  ::CloseHandle(file);
  return bytes;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(win32::FileApiPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
      put == bytes.size();
  return ::CloseHandle(file) && ok;
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(win32::FileApiPath(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(win32::Narrow(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::string MakeFresh(LocalFileSystem& fs, const std::string& base, const std::string& bytes) {
  std::string name;
  FileError error;
  auto out = fs.CreateFresh(base, Durability::kDurable, &name, &error);
  if (!out) return std::string();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Commit is reached only after a successful write, and an empty name tells the caller that
  // either step failed.
  if (!out->Write(data, bytes.size(), &error) || !out->Commit(nullptr, &error))
    return std::string();
  return name;
}

HANDLE OpenAs(const std::string& path, DWORD access, DWORD share) {
  return ::CreateFileW(win32::FileApiPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Touch(const std::string& path) {
  HANDLE file = OpenAs(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
  FILETIME written{};
  bool ok = file != INVALID_HANDLE_VALUE && ::GetFileTime(file, nullptr, nullptr, &written);
  if (ok) {
    // The two 32-bit halves are joined so that a carry out of the low half reaches the high one.
    ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
    time.QuadPart += 10000000;  // one second in 100 ns units
    written = {time.LowPart, time.HighPart};
    // The null pointers leave the creation and last access times as they are.
    ok = ::SetFileTime(file, nullptr, nullptr, &written);
  }
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return ok;
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  // The separator goes before every name but the first: "a" and "b" give "[a, b]", and an empty
  // list gives "[]".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return "[" + text + "]";
}

}  // namespace zarvel::wine_test

namespace {

// The two halves of the checks of what a run that ended left, with a step
// of the Unix side between them (a state folder given to another user, as
// only root may; a folder renamed): "leave FOLDER LEDGER" ends a run with
// its fresh file FOLDER\\part.nc.zarvel-... still there and its ledger in
// LEDGER; "sweep FOLDER LEDGER WORKIN stays|goes" runs the next sweep, of a
// run about to write in WORKIN, and checks what became of that file, by its
// name, in FOLDER.
int LeaveOrSweep(const std::vector<std::wstring>& args) {
  const std::string folder = zarvel::win32::Narrow(args[1]);
  const std::string ledger = zarvel::win32::Narrow(args[2]);
  const std::string noted = folder + "\\left.txt";
  if (args[0] == L"leave" && args.size() == 3) {
    zarvel::LocalFileSystem ended(ledger);
    const std::string name = MakeFresh(ended, folder + "\\part.nc", "x");
    return !name.empty() && WriteAll(noted, name.substr(name.find_last_of('\\') + 1)) ? 0 : 1;
  }
  if (args[0] != L"sweep" || args.size() != 5) return 2;
  const std::string name = folder + "\\" + ReadAll(noted);
  zarvel::LocalFileSystem next(ledger);
  next.RemoveLeftovers(zarvel::win32::Narrow(args[3]) + "\\part.nc");
  const bool stays =
      ::GetFileAttributesW(zarvel::win32::Widen(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  const bool passed = stays == (args[4] == L"stays");
  std::printf("%s the sweep %s %s\n", passed ? "PASS" : "FAIL", stays ? "left" : "removed",
              name.c_str());
  return passed ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3) return LeaveOrSweep(std::vector<std::wstring>(argv + 1, argv + argc));
  if (argc != 2) {
    std::fputs(
        "usage: zarvel-file-checks EMPTY_FOLDER | leave FOLDER LEDGER | sweep FOLDER LEDGER "
        "WORKIN stays|goes\n",
        stderr);
    return 2;
  }
  FileCheckContext ctx;
  ctx.root = zarvel::win32::Narrow(argv[1]);
  if (ctx.root.back() != '\\') ctx.root += '\\';
  for (auto* check :
       {CheckHolders, CheckReadOnlyProgram, CheckChangedProgram, CheckAttributesKept,
        CheckHardLinks, CheckChangedBetweenBrowseAndConvert, CheckFreshFilesAndLeftovers,
        CheckRemoveIfSame, CheckNameLengths, CheckFoldersRefused, CheckMoveInto, CheckBackups,
        CheckStoppedCopyBack, CheckLongPaths, CheckExtendedForm, CheckHeldOpen}) {
    check(ctx);
  }
  std::printf("%d check(s) failed\n", ctx.log.Failures());
  return ctx.log.Failures() == 0 ? 0 : 1;
}
