/*
 * Reads and writes files through descriptors that are already open, which the two factories take
 * over and the returned objects close. An output file counts the bytes it writes, and Truncate
 * resets that count. Commit compares it with the file's real size and then closes the descriptor,
 * so it comes last.
 */
#include "file_io.h"

#include <fcntl.h>

namespace zarvel::posix {
namespace {

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(Descriptor fd, std::string path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    // May give fewer bytes than `capacity`; 0 bytes is the end of the file and still a success.
    const ssize_t n = RetryInterrupted([&] { return ::read(m_fd.Get(), buffer, capacity); });
    if (n < 0) return Fail(error, m_path, errno);
    *got = static_cast<std::size_t>(n);
    return true;
  }

  bool Identify(FileIdentity* identity, FileError* error) override {
    struct stat st {};
    if (::fstat(m_fd.Get(), &st) != 0) return Fail(error, m_path, errno);
    *identity = IdentityOf(st);
    return true;
  }

 private:
  Descriptor m_fd;
  std::string m_path;
};

// Written in append mode: when another program cuts or empties the file
// meanwhile, the rest lands at its new end, so the size no longer matches
// what was written and Commit finds out.
class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(Descriptor fd, std::string path, Durability durability)
      : m_fd(std::move(fd)), m_path(std::move(path)), m_durability(durability) {}

  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    // One call may take only part: of 10 bytes it takes 6, say, and the next round writes the
    // remaining 4.
    while (size > 0) {
      const ssize_t n = RetryInterrupted([&] { return ::write(m_fd.Get(), data, size); });
      if (n < 0) return Fail(error, m_path, errno);
      data += n;
      size -= static_cast<std::size_t>(n);
      m_written += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  // Append mode writes on at the new end.
  bool Truncate(std::uint64_t size, FileError* error) override {
    if (RetryInterrupted([&] { return ::ftruncate(m_fd.Get(), static_cast<off_t>(size)); }) != 0) {
      return Fail(error, m_path, errno);
    }
    // The count follows the cut: 100 bytes written, cut to 40, then 10 more make 50, the size
    // Commit expects.
    m_written = size;
    return true;
  }

  bool Commit(FileIdentity* identity, FileError* error) override {
    if (m_durability == Durability::kDurable && ::fdatasync(m_fd.Get()) != 0) {
      return Fail(error, m_path, errno);
    }
    struct stat st {};
    if (::fstat(m_fd.Get(), &st) != 0) return Fail(error, m_path, errno);
    // If another program empties the file after 60 of 100 bytes, the last 40 make its size 40, not
    // 100.
    if (static_cast<std::uint64_t>(st.st_size) != m_written) {
      return FailChanged(error, m_path, FileError::Code::kChangedWhileWritten);
    }
    // Released first, so that the destructor does not close the number again. The status was taken
    // before, while the descriptor was open.
    if (::close(m_fd.Release()) != 0) return Fail(error, m_path, errno);
    if (identity) *identity = IdentityOf(st);
    return true;
  }

 private:
  Descriptor m_fd;
  std::string m_path;
  Durability m_durability;
  std::uint64_t m_written = 0;
};

}  // namespace

std::unique_ptr<InputFile> MakeInputFile(Descriptor fd, std::string path) {
  return std::make_unique<PosixInputFile>(std::move(fd), std::move(path));
}

std::unique_ptr<OutputFile> MakeOutputFile(Descriptor fd, std::string path, Durability durability) {
  return std::make_unique<PosixOutputFile>(std::move(fd), std::move(path), durability);
}

}  // namespace zarvel::posix
