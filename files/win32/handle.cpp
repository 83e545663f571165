#include "handle.h"

#include <cstdint>

#include "win32_text.h"

namespace zarvel::win32 {
namespace {

// What a folder given for a file is refused with: a folder's name is no
// valid name here.
constexpr DWORD kFolderGiven = ERROR_DIRECTORY;
// What a device, a pipe or a link given for a file is refused with.
constexpr DWORD kNotAFile = ERROR_NOT_SUPPORTED;

// Whether the reparse point the open file is stands for another name (a
// symbolic link, a junction): such a file is not a plain file. Reparse
// points of other kinds (deduplicated or cloud files) hold plain data.
bool StandsForAnotherName(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag) != 0;
}

// ERROR_SUCCESS for a regular file, else the code it is refused with.
DWORD RegularFileProblem(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  if (::GetFileType(file) != FILE_TYPE_DISK) return kNotAFile;
  if (!::GetFileInformationByHandle(file, info)) return ::GetLastError();
  if (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kFolderGiven;
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && StandsForAnotherName(file)) {
    return kNotAFile;
  }
  return ERROR_SUCCESS;
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Plain paths from this length on are made extended: the shortest limit of
// the plain form, that of a folder's name (MAX_PATH less 8.3 characters).
constexpr std::size_t kLongestPlainPath = MAX_PATH - 13;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::wstring FileApiPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.size() <= kLongestPlainPath || StartsWith(wide, L"\\\\?\\") ||
      StartsWith(wide, L"\\\\.\\")) {
    return wide;
  }
  // The extended form takes no "." or "..", no "/" and no relative path.
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return wide;
  full.resize(got);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return wide;
}

bool HeldOpen(const std::string& path) {
  FileHandle file(::CreateFileW(FileApiPath(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
  return !file.Valid() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

DWORD InUseOr(DWORD code, const std::string& path) {
  return code == ERROR_ACCESS_DENIED && HeldOpen(path) ? ERROR_SHARING_VIOLATION : code;
}

bool Fail(FileError* error, const std::string& path, DWORD code) {
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    return FailWith(error, path, FileError::Code::kInUse, static_cast<int>(code));
  }
  return FailWith(error, path, FileError::Code::kSystem, static_cast<int>(code));
}

FileIdentity IdentityOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity.modified = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  identity.links = info.nNumberOfLinks;
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    identity.changed = basic.ChangeTime.QuadPart;
  }
  return identity;
}

FileHandle OpenRegular(const std::string& path, const OpenHow& how,
                       BY_HANDLE_FILE_INFORMATION* info, FileError* error) {
  // Folders open too, so that they are refused as folders.
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (how.followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  FileHandle file(::CreateFileW(FileApiPath(path).c_str(), how.access, how.share, nullptr,
                                OPEN_EXISTING, flags, nullptr));
  DWORD code = file.Valid() ? RegularFileProblem(file.Get(), info) : ::GetLastError();
  if (code == ERROR_SUCCESS) return file;
  Fail(error, path, code);
  ::SetLastError(code);  // for callers that tell a missing file from others
  return FileHandle();
}

bool Exists(const std::wstring& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = ::GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

bool DeleteOpenFile(HANDLE file, const std::wstring& path) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
    return true;
  }
  // File systems that delete only by name; the open file shares deleting.
  const DWORD code = ::GetLastError();
  const bool byNameOnly = code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_FUNCTION ||
                          code == ERROR_NOT_SUPPORTED || code == ERROR_CALL_NOT_IMPLEMENTED;
  return byNameOnly && ::DeleteFileW(path.c_str());
}

std::string UniqueSuffix(unsigned attempt) {
  static constexpr char kAlphanumerics[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t bits = Mix(static_cast<std::uint64_t>(now.QuadPart) ^
                           (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                           ::GetCurrentThreadId() ^ Mix(attempt));
  std::string suffix;
  for (std::size_t i = 0; i < kFreshUniqueLength; ++i) {
    suffix += kAlphanumerics[bits % (sizeof kAlphanumerics - 1)];
    bits /= sizeof kAlphanumerics - 1;
  }
  return suffix;
}

std::string FolderPrefixOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  // "D:part.nc": the current folder of drive D:.
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string NameOf(const std::string& path) {
  return path.substr(FolderPrefixOf(path).size());
}

}  // namespace zarvel::win32
