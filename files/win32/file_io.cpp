/*
 * Puts Win32 file handles behind the InputFile and OutputFile interfaces. Each object owns its
 * handle and keeps the path for error reports. An output file counts the bytes it expects to hold
 * through Write and Truncate, and Commit compares that count with the real size before it closes
 * the handle. Commit therefore comes last: no handle is left for calls after it succeeds.
 */
#include "file_io.h"

namespace zarvel::win32 {
namespace {

// The most one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(FileHandle file, std::string path)
      : m_file(std::move(file)), m_path(std::move(path)) {}

  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    DWORD n = 0;
    // DWORD has 32 bits: a capacity of 4 GiB cast directly would become 0, while the cap asks for
    // 1 GiB. A read may thus return less than the capacity, and the caller goes by *got.
    const DWORD want = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
    if (!::ReadFile(m_file.Get(), buffer, want, &n, nullptr)) {
      return Fail(error, m_path, ::GetLastError());
    }
    *got = n;
    return true;
  }

  bool Identify(FileIdentity* identity, FileError* error) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(m_file.Get(), &info)) {
      return Fail(error, m_path, ::GetLastError());
    }
    *identity = IdentityOf(m_file.Get(), info);
    return true;
  }

 private:
  FileHandle m_file;
  std::string m_path;
};

// Opened without sharing: nobody else reads, cuts or deletes it while it
// is written, and it shows as in use to a sweep of leftovers.
class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(FileHandle file, std::string path, Durability durability)
      : m_file(std::move(file)), m_path(std::move(path)), m_durability(durability) {}

  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    while (size > 0) {
      // A buffer of 2.5 GiB goes out as 1, 1 and 0.5 GiB when each call writes all it is given.
      const DWORD chunk = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
      DWORD n = 0;
      if (!::WriteFile(m_file.Get(), data, chunk, &n, nullptr)) {
        return Fail(error, m_path, ::GetLastError());
      }
      data += n;
      size -= n;
      m_written += n;
    }
    return true;
  }

  bool Truncate(std::uint64_t size, FileError* error) override {
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(m_file.Get(), offset, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(m_file.Get())) {
      return Fail(error, m_path, ::GetLastError());
    }
    // The file pointer now stands at the new end, so the next Write continues from there and the
    // count stays in step.
    m_written = size;
    return true;
  }

  bool Commit(FileIdentity* identity, FileError* error) override {
    // The file system may set the time of the last write only when the
    // handle is closed; set here, the time stays as the identity says.
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    if (!::SetFileTime(m_file.Get(), nullptr, nullptr, &now)) {
      return Fail(error, m_path, ::GetLastError());
    }
    // The flush follows the time change, so that it comes after the last change made through this
    // handle.
    if (m_durability == Durability::kDurable && !::FlushFileBuffers(m_file.Get())) {
      return Fail(error, m_path, ::GetLastError());
    }
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileSizeEx(m_file.Get(), &size) ||
        !::GetFileInformationByHandle(m_file.Get(), &info)) {
      return Fail(error, m_path, ::GetLastError());
    }
    if (static_cast<std::uint64_t>(size.QuadPart) != m_written) {
      return FailChanged(error, m_path, FileError::Code::kChangedWhileWritten);
    }
    // Taken while the handle is still open, since the query needs it.
    const FileIdentity committed = IdentityOf(m_file.Get(), info);
    // Release gives up ownership first, so the destructor does not close the handle again and a
    // failed close can be reported.
    if (!::CloseHandle(m_file.Release())) return Fail(error, m_path, ::GetLastError());
    if (identity) *identity = committed;
    return true;
  }

 private:
  FileHandle m_file;
  std::string m_path;
  Durability m_durability;
  std::uint64_t m_written = 0;
};

}  // namespace

std::unique_ptr<InputFile> MakeInputFile(FileHandle file, std::string path) {
  return std::make_unique<Win32InputFile>(std::move(file), std::move(path));
}

std::unique_ptr<OutputFile> MakeOutputFile(FileHandle file, std::string path,
                                           Durability durability) {
  return std::make_unique<Win32OutputFile>(std::move(file), std::move(path), durability);
}

}  // namespace zarvel::win32
