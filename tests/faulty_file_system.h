#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "file_system.h"

namespace zarvel::test {

// The machine's file system with faults put in on request. Each fault
// applies to every matching call; a path of "" matches any path.
class FaultyFileSystem final : public FileSystem {
 public:
  struct Faults {
    std::string failGetSize;                 // the size of this path cannot be read
    std::string failOpenForReading;          // OpenForReading of this path fails
    std::string failCreate;                  // CreateForWriting of this path fails
    bool failCreateBeside = false;           // no file can be made beside a program
    std::int64_t failReadAfter = -1;         // reads fail once this many bytes were read
    std::int64_t failCopyWriteAfter = -1;    // working-copy writes fail after this many bytes
    std::int64_t failOutputWriteAfter = -1;  // writes beside a program fail after this many
    bool failOutputCommit = false;           // flushing the file beside a program fails
    bool failReplace = false;                // the final rename fails
    // Runs once a file made by CreateForWriting (the working copy) is
    // complete, before anyone maps it: the test may delete, empty or hold it.
    std::function<void(const std::string& path)> afterWorkingCopy;
  };

  Faults faults;

  bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateForWriting(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateBeside(const std::string& target, std::string* name,
                                           FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               FileError* error) override;
  bool Remove(const std::string& path) override;

 private:
  static std::unique_ptr<OutputFile> Wrap(std::unique_ptr<OutputFile> out, const std::string& path,
                                          std::int64_t failAfter, bool failCommit,
                                          std::function<void(const std::string&)> afterCommit = {});
  LocalFileSystem m_real;
};

}  // namespace zarvel::test
