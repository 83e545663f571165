#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "file_error_text.h"
#include "forwarding_file_system.h"

namespace zarvel::test {

// The system error each injected fault gives: one of its own per fault, so
// that a test can tell which fault a report names (SystemErrorText words it).
namespace injected {
inline constexpr int kSize = EOVERFLOW;
inline constexpr int kOpen = EACCES;
inline constexpr int kCreate = EROFS;
inline constexpr int kRead = EIO;
inline constexpr int kWrite = ENOSPC;
inline constexpr int kFlush = EDQUOT;
inline constexpr int kRename = EXDEV;
}  // namespace injected

// The words of an injected fault, as a report gives them.
inline std::string Cause(int code) {
  return SystemErrorText(code);
}

// The machine's file system with faults put in on request. Each fault
// applies to every matching call.
// Holds the machine's file system for the faulty one, built before it.
struct LocalFileSystemHolder {
  LocalFileSystem m_real;
};

class FaultyFileSystem final : private LocalFileSystemHolder, public ForwardingFileSystem {
 public:
  FaultyFileSystem() : ForwardingFileSystem(m_real) {}

  struct Faults {
    std::string failGetSize;                 // the size of this path cannot be read
    std::string failOpenForReading;          // OpenForReading of this path fails
    bool openFailsInUse = false;             // as held by another program
    int opensBeforeFailure = -1;             // the OpenForReading after this many fails, once
    std::string failCreateFresh;             // no fresh file named after this base can be made
    std::int64_t failReadAfter = -1;         // reads fail once this many bytes were read
    std::int64_t failCopyWriteAfter = -1;    // working-copy writes fail after this many bytes
    std::int64_t failOutputWriteAfter = -1;  // writes of a new program fail after this many
    bool failOutputCommit = false;           // flushing a new program fails
    bool failReplace = false;                // the final rename fails
    // The final rename is done, but its folder cannot be flushed.
    bool failFolderFlush = false;
    // The final rename is done, and the new program has the runner's owner.
    bool ownerChanged = false;
    bool failMoveInto = false;  // putting a working copy in place fails
    // Giving a file a second name fails with this error (its path is set).
    std::optional<FileError> failAddName;
    std::optional<FileError> failMoveToFreeName;  // and so does naming a copy
    // Runs after the first read of a file, with its name.
    std::function<void(const std::string& path)> afterFirstRead;
    // Runs once a fresh working copy is complete, before anyone maps it,
    // with its name: the test may delete, empty or hold it.
    std::function<void(const std::string& path)> afterWorkingCopy;
    // Runs after each look at a file's identity by its name, with the name.
    std::function<void(const std::string& path)> afterIdentify;
    // Runs once a file is opened and mapped (the view exists), with its name.
    std::function<void(const std::string& path)> afterMapped;
    // Runs once the file of a new program is made, before anything is
    // written to it: the save has begun.
    std::function<void()> atSaveStart;
    // Runs right before a new program replaces the old one.
    std::function<void()> beforeReplace;
  };

  Faults faults;

  bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                          std::string* name, FileError* error) override;
  std::unique_ptr<MappableFile> OpenForMapping(const std::string& path, FileError* error) override;
  bool Identify(const std::string& path, FileIdentity* identity, FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               const FileIdentity& expected, FileError* error) override;
  bool MoveInto(const std::string& from, const std::string& to, FileError* error) override;
  bool AddName(const std::string& path, const FileIdentity& expected, const std::string& name,
               FileError* error) override;
  bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) override;
};

}  // namespace zarvel::test
