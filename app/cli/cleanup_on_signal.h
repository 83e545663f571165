#pragma once

// zarvel-cli stopped by SIGINT, SIGTERM or SIGHUP removes the files it was
// making and its ledger, then ends with 128 + the signal's number. The files are those the
// file layer made fresh and that were not yet put in place or removed, and
// a backup of a program not yet replaced.

#include <string>

#include "forwarding_file_system.h"

namespace zarvel::cli {

// Passes every call on to `inner`, noting the fresh files as they come and
// go, for the signal handler to remove.
class CleanupOnSignal final : public ForwardingFileSystem {
 public:
  explicit CleanupOnSignal(FileSystem& inner) : ForwardingFileSystem(inner) {}
  ~CleanupOnSignal() override;
  CleanupOnSignal(const CleanupOnSignal&) = delete;
  CleanupOnSignal& operator=(const CleanupOnSignal&) = delete;

  std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                          std::string* name, FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               const FileIdentity& expected, FileError* error) override;
  bool MoveInto(const std::string& from, const std::string& to, FileError* error) override;
  bool AddName(const std::string& path, const FileIdentity& expected, const std::string& name,
               FileError* error) override;
  bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) override;
  std::unique_ptr<OutputFile> CreateAt(const std::string& name, FileError* error) override;
  bool Remove(const std::string& path) override;
  bool RemoveIfSame(const std::string& path, const FileIdentity& expected) override;

 private:
  // A backup made for the replace to come: removed with the fresh files
  // should a signal come first.
  void NoteBackup(const std::string& name);
  std::string m_backup;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, which also end the
// run's ledger in `local` as its end would, and ignores SIGXFSZ (a
// file-size limit then fails a write like a full disk) and SIGPIPE (a
// closed reader then fails the report's write).
void InstallSignalCleanup(LocalFileSystem& local);

}  // namespace zarvel::cli
