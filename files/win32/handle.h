#pragma once

// Small pieces shared by the Windows file layer.

#include <windows.h>

#include <string>

#include "file_system.h"

namespace zarvel::win32 {

// Owns one file handle and closes it.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
  ~FileHandle() { Reset(); }
  FileHandle(FileHandle&& other) noexcept : m_handle(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = other.Release();
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  HANDLE Get() const { return m_handle; }
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Reset() {
    if (Valid()) ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_handle;
};

// The name the system's file functions take for `path`: its UTF-16 form,
// made extended (\\?\D:\..., \\?\UNC\server\share\...) where it is too
// long for the plain form, so that a name beside a program, a working copy
// or a fresh file, works wherever the program's own path does.
std::wstring FileApiPath(const std::string& path);

// Whether another program has the file `path` open: it cannot be opened
// for deleting with nothing shared.
bool HeldOpen(const std::string& path);

// `code` for a file that could not be replaced, or ERROR_SHARING_VIOLATION
// where it was ERROR_ACCESS_DENIED for a file another program has open:
// Windows refuses to replace a file held open, even by a program that
// shares deleting, as it refuses a read-only one.
DWORD InUseOr(DWORD code, const std::string& path);

// Every other opener may read, write and delete: for looks at a file's
// attributes, which share nothing with readers and writers.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Fills *error with the file and the system's error `code`; false. A file
// another program holds open (or locked) is in use (FileError::Code::kInUse).
bool Fail(FileError* error, const std::string& path, DWORD code);

// The identity of the file open on `file`, whose information is `info`,
// with its change time, which no other program can set back as it can the
// last write time.
FileIdentity IdentityOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info);

// How an existing file is opened.
struct OpenHow {
  DWORD access;
  DWORD share;
  bool followLinks;
};

// Opens an existing regular file: a folder, a device, a pipe or a link that
// is left standing (a link itself when `followLinks` is false) is refused.
// What the open file is goes to *info. On failure the error is filled and
// the system's code is left for GetLastError.
FileHandle OpenRegular(const std::string& path, const OpenHow& how,
                       BY_HANDLE_FILE_INFORMATION* info, FileError* error);

// Whether something has the name `path` (a file, a folder or a link).
bool Exists(const std::wstring& path);

// Deletes the file open on `file` (opened with DELETE access), named `path`.
bool DeleteOpenFile(HANDLE file, const std::wstring& path);

// Six letters and digits, different at every call.
std::string UniqueSuffix(unsigned attempt);

// What comes before the last name of `path`, its separator included.
std::string FolderPrefixOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace zarvel::win32
