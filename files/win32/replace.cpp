#include "replace.h"

#include <vector>

#include "win32_text.h"

namespace zarvel::win32 {
namespace {

// The attributes a new version takes from the program it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What ReplaceFileW says on file systems that cannot replace files.
bool Unsupported(DWORD code) {
  return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_CALL_NOT_IMPLEMENTED || code == ERROR_INVALID_PARAMETER;
}

bool RemoveAndFail(const std::wstring& replacement, FileError* error, const std::string& path,
                   DWORD code) {
  ::DeleteFileW(replacement.c_str());
  return Fail(error, path, code);
}

// Renames over the program where ReplaceFileW cannot be had.
bool MoveOver(const std::string& target, const std::wstring& replacement, FileError* error) {
  if (!::MoveFileExW(replacement.c_str(), Widen(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return RemoveAndFail(replacement, error, target, ::GetLastError());
  }
  return true;
}

// After a failed ReplaceFileW: the program, should it have been moved
// aside to `backup`, goes back to its name. A backup that is not the
// program (a copy the system made) is removed.
bool Recover(const std::string& target, const std::wstring& replacement, const std::string& backup,
             const FileIdentity& expected, DWORD code, FileError* error) {
  const std::wstring wideBackup = Widen(backup);
  if (!Exists(wideBackup)) return RemoveAndFail(replacement, error, target, code);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isProgram =
      !OpenRegular(backup, {FILE_READ_ATTRIBUTES, kShareAll, false}, &info, nullptr).Valid() ||
      IdentityOf(info) == expected;
  if (!isProgram) {
    ::DeleteFileW(wideBackup.c_str());
  } else if (!::MoveFileExW(wideBackup.c_str(), Widen(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(replacement.c_str());
    Fail(error, target, code);
    return KeptAs(error, FileError::Kept::kProgram, backup);
  }
  return RemoveAndFail(replacement, error, target, code);
}

// Copies all of `from` into `into` from its start, cuts `into` there and
// flushes it. ERROR_SUCCESS or the code of the failure.
DWORD CopyContent(HANDLE from, HANDLE into) {
  std::vector<unsigned char> block(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return ::GetLastError();
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!::WriteFile(into, block.data(), got, &put, nullptr)) return ::GetLastError();
    if (put != got) return ERROR_WRITE_FAULT;
  }
  if (!::SetEndOfFile(into) || !::FlushFileBuffers(into)) return ::GetLastError();
  return ERROR_SUCCESS;
}

}  // namespace

FileHandle OpenReplaceable(const std::string& path, const FileIdentity& expected,
                           BY_HANDLE_FILE_INFORMATION* info, FileError* error) {
  FileHandle look = OpenRegular(path, {FILE_READ_ATTRIBUTES, kShareAll, true}, info, error);
  if (!look.Valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) FailChanged(error, path);
    return look;
  }
  if (IdentityOf(*info) != expected) {
    FailChanged(error, path);
    return FileHandle();
  }
  if (info->dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    Fail(error, path, ERROR_ACCESS_DENIED);
    return FileHandle();
  }
  FileHandle open = OpenRegular(path, {GENERIC_WRITE | DELETE, FILE_SHARE_READ, true}, info, error);
  if (open.Valid() && IdentityOf(*info) != expected) {
    FailChanged(error, path);
    return FileHandle();
  }
  return open;
}

bool PutInPlace(const std::string& target, const std::string& replacement,
                const FileIdentity& expected, DWORD attributes, FileError* error) {
  const std::wstring wideTarget = Widen(target);
  const std::wstring wideReplacement = Widen(replacement);
  // ReplaceFileW gives these to the replacement itself; set here as well
  // for the systems whose ReplaceFileW does not.
  const DWORD kept = attributes & kKeptAttributes;
  ::SetFileAttributesW(wideReplacement.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  // The program is moved aside, not deleted, until the replacement has its
  // name, so that it can come back should that fail.
  const std::string backup = UnusedFreshName(target);
  const std::wstring wideBackup = Widen(backup);
  if (::ReplaceFileW(wideTarget.c_str(), wideReplacement.c_str(), wideBackup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    ::DeleteFileW(wideBackup.c_str());
    return true;
  }
  const DWORD code = ::GetLastError();
  if (Unsupported(code) && !Exists(wideBackup) && Exists(wideTarget)) {
    return MoveOver(target, wideReplacement, error);
  }
  return Recover(target, wideReplacement, backup, expected, code, error);
}

bool CopyBack(const std::string& target, const std::string& replacement,
              const FileIdentity& expected, FileError* error) {
  const std::wstring wideReplacement = Widen(replacement);
  BY_HANDLE_FILE_INFORMATION info{};
  // Nobody else may have the program open while it is rewritten.
  FileHandle into = OpenRegular(target, {GENERIC_WRITE, 0, true}, &info, error);
  const bool same = into.Valid() && IdentityOf(info) == expected;
  if (into.Valid() && !same) FailChanged(error, target);
  FileHandle from;
  if (same) from = OpenRegular(replacement, {GENERIC_READ, FILE_SHARE_READ, false}, &info, error);
  if (!from.Valid()) {
    ::DeleteFileW(wideReplacement.c_str());
    return false;
  }
  const DWORD code = CopyContent(from.Get(), into.Get());
  if (code != ERROR_SUCCESS) {
    Fail(error, target, code);
    return KeptAs(error, FileError::Kept::kConverted, replacement);
  }
  from.Reset();
  ::DeleteFileW(wideReplacement.c_str());
  return true;
}

}  // namespace zarvel::win32
