#pragma once

// The file layer under the commands: every file the commands read, create,
// replace or delete goes through a FileSystem, so tests can put a faulty one
// in its place. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zarvel {

// Why a file operation failed: the file and the cause, in words.
struct FileError {
  std::string path;
  std::string cause;

  std::string Describe() const { return path + ": " + cause; }
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `capacity` bytes; *got == 0 means the end of the file.
  virtual bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
                    FileError* error) = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const unsigned char* data, std::size_t size, FileError* error) = 0;
  // Completes the file and closes it. A file made by CreateBeside is flushed
  // to the disk first, as it is about to replace a program; the working copy
  // (CreateForWriting) is scratch data and is only closed.
  virtual bool Commit(FileError* error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The size of a regular file; false for a missing file or a directory.
  virtual bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) = 0;
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) = 0;
  // Creates the file or empties it, admitting no other opener.
  virtual std::unique_ptr<OutputFile> CreateForWriting(const std::string& path,
                                                       FileError* error) = 0;
  // Creates a new file, never an existing one, in the folder of `target`
  // (of the file it links to, where it is a link), named after it; its full
  // name goes to *name.
  virtual std::unique_ptr<OutputFile> CreateBeside(const std::string& target, std::string* name,
                                                   FileError* error) = 0;
  // Puts `replacement` in the place of `target` in one step, with the
  // permission bits `target` had. On failure `target` is as it was.
  virtual bool Replace(const std::string& target, const std::string& replacement,
                       FileError* error) = 0;
  virtual bool Remove(const std::string& path) = 0;
};

// The machine's own files.
class LocalFileSystem final : public FileSystem {
 public:
  bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateBeside(const std::string& target, std::string* name,
                                           FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               FileError* error) override;
  bool Remove(const std::string& path) override;
};

}  // namespace zarvel
