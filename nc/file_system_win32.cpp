/*
 * Carries out the LocalFileSystem operations through Win32 calls. Paths pass through win32::Widen
 * first, and a failing call's error code becomes a FileError by way of Fail. The files opened here
 * are held with share mode 0, so no one else can open them until the handle is closed. To replace
 * a program, CreateBeside makes the new file, Commit flushes and closes it, and Replace then moves
 * it over the target; the move needs that handle closed first.
 */
#include <windows.h>

#include <string>

#include "file_system.h"
#include "win32_text.h"

namespace zarvel {
namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null `error`
// only drops the text.
bool Fail(FileError* error, const std::string& path, DWORD code) {
  if (error) *error = FileError{path, win32::ErrorText(code)};
  return false;
}

// Owns one handle and closes it once. INVALID_HANDLE_VALUE is the empty state because CreateFileW
// returns that on failure, not null.
class Win32Handle {
 public:
  explicit Win32Handle(HANDLE h) : m_h(h) {}
  ~Win32Handle() {
    if (m_h != INVALID_HANDLE_VALUE) ::CloseHandle(m_h);
  }
  Win32Handle(const Win32Handle&) = delete;
  Win32Handle& operator=(const Win32Handle&) = delete;
  HANDLE Get() const { return m_h; }
  // Hands the handle over and leaves this object empty, so the destructor has nothing more to
  // close.
  HANDLE Release() {
    HANDLE h = m_h;
    m_h = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE m_h;
};

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE h, std::string path) : m_h(h), m_path(std::move(path)) {}
  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    DWORD n = 0;
    // ReadFile counts in a DWORD, so `capacity` must fit in 32 bits. At the end of the file it
    // succeeds with n == 0, which is the end signal that Read promises.
    if (!::ReadFile(m_h.Get(), buffer, static_cast<DWORD>(capacity), &n, nullptr)) {
      return Fail(error, m_path, ::GetLastError());
    }
    *got = n;
    return true;
  }

 private:
  Win32Handle m_h;
  std::string m_path;
};

// Flushing is for a file that will replace a program; the working copy is
// scratch data that is mapped and deleted, and is only closed.
enum class OnCommit { kFlush, kClose };

class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(HANDLE h, std::string path, OnCommit onCommit)
      : m_h(h), m_path(std::move(path)), m_onCommit(onCommit) {}
  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    while (size > 0) {
      // WriteFile also takes a DWORD count, so a larger buffer goes out in pieces of at most 1
      // GiB: 2.5 GiB takes calls of 1, 1 and 0.5 GiB. The loop advances by what was written, not
      // by what was asked for.
      DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD n = 0;
      if (!::WriteFile(m_h.Get(), data, chunk, &n, nullptr)) {
        return Fail(error, m_path, ::GetLastError());
      }
      data += n;
      size -= n;
    }
    return true;
  }
  bool Commit(FileError* error) override {
    // The flush needs the open handle, so it comes before the close. If it fails, the handle stays
    // owned and the destructor closes it.
    if (m_onCommit == OnCommit::kFlush && !::FlushFileBuffers(m_h.Get())) {
      return Fail(error, m_path, ::GetLastError());
    }
    // Released before the result is known, so a failed close is not tried again by the destructor.
    if (!::CloseHandle(m_h.Release())) return Fail(error, m_path, ::GetLastError());
    return true;
  }

 private:
  Win32Handle m_h;
  std::string m_path;
  OnCommit m_onCommit;
};

std::unique_ptr<OutputFile> CreateOutput(const std::string& path, DWORD disposition,
                                         FileError* error) {
  HANDLE h = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(error, path, ::GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32OutputFile>(h, path, OnCommit::kClose);
}

}  // namespace

bool LocalFileSystem::GetSize(const std::string& path, std::uint64_t* size, FileError* error) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) {
    return Fail(error, path, ::GetLastError());
  }
  // The attribute query succeeds for folders too, so they are refused here.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Fail(error, path, ERROR_DIRECTORY);
  }
  *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

std::unique_ptr<InputFile> LocalFileSystem::OpenForReading(const std::string& path,
                                                           FileError* error) {
  HANDLE h = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(error, path, ::GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(h, path);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateForWriting(const std::string& path,
                                                              FileError* error) {
  return CreateOutput(path, CREATE_ALWAYS, error);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateBeside(const std::string& target,
                                                          std::string* name, FileError* error) {
  // Process id and tick count make it unlikely that two runs start from the same number.
  // CREATE_NEW is what really prevents reusing a file.
  const DWORD seed = ::GetCurrentProcessId() ^ ::GetTickCount();
  DWORD code = ERROR_FILE_EXISTS;
  // Only a taken name leads to another try: from seed 5000 the names end in 5000, 5001 and so on
  // up to 5099. Any other error ends the loop at once, and after 100 taken names the error
  // reported is still ERROR_FILE_EXISTS.
  for (DWORD attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
    std::string candidate = target + ".zarvel-" + std::to_string(seed + attempt);
    HANDLE h = ::CreateFileW(win32::Widen(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *name = candidate;
      return std::make_unique<Win32OutputFile>(h, candidate, OnCommit::kFlush);
    }
    code = ::GetLastError();
  }
  Fail(error, target, code);
  return nullptr;
}

bool LocalFileSystem::Replace(const std::string& target, const std::string& replacement,
                              FileError* error) {
  const std::wstring wideTarget = win32::Widen(target);
  const std::wstring wideReplacement = win32::Widen(replacement);
  // The new file takes the attributes the old one had (read-only aside,
  // which refuses the replacement as it refuses any write).
  DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
  // A target whose attributes cannot be read leaves the new file with its own.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(wideReplacement.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  // Write-through makes the call return only once the move is on the disk. Copying is not allowed
  // as a fallback, so both names must be on the same volume, as they are for a file from
  // CreateBeside.
  if (!::MoveFileExW(wideReplacement.c_str(), wideTarget.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(error, target, ::GetLastError());
  }
  return true;
}

bool LocalFileSystem::Remove(const std::string& path) {
  return ::DeleteFileW(win32::Widen(path).c_str()) != 0;
}

}  // namespace zarvel
