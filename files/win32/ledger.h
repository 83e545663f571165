#pragma once

// The ledger of one process on Windows: a file in the ledger folder that the
// process keeps open without sharing deletion while it lives, and in which
// it notes each fresh file it makes. A ledger that opens for deletion
// belongs to a run that ended; a sweep removes what it names and then the
// ledger.

#include <string>
#include <utility>
#include <vector>

#include "handle.h"
#include "ledger_entry.h"

namespace zarvel {

struct Ledger {
  explicit Ledger(std::string folder);
  ~Ledger();

  // Makes the ledger's own file, where there is a folder for it, so that a
  // fresh file made next is noted by one write right after its creation:
  // a run killed in between leaves it unnoted, and the less time that
  // takes, the rarer that is.
  void Prepare() { Ready(nullptr); }

  // Notes the fresh file open on `file` as `name`.
  void NoteFresh(HANDLE file, const std::string& name);
  // Notes that the program `program` (`expected`) is about to get the
  // second name `name`, its backup.
  void NoteSecondName(const std::string& name, const FileIdentity& expected,
                      const std::string& program);
  // Notes, flushed, that the fresh file open on `file`, named `name`, is
  // complete and the user's: no sweep removes it.
  bool NoteKept(HANDLE file, const std::string& name, FileError* error);
  // Notes, flushed, that the complete and flushed conversion open on
  // `file`, named `name`, is about to be copied back into the program
  // `program` (`info`), and which folder holds them.
  bool NoteCopyBack(HANDLE file, const std::string& name, const BY_HANDLE_FILE_INFORMATION& info,
                    const std::string& program, FileError* error);
  // Notes, flushed, that the complete and flushed file open on `file`,
  // named `name`, is the original of the program `program` (`info`).
  bool NoteOriginal(HANDLE file, const std::string& name, const BY_HANDLE_FILE_INFORMATION& info,
                    const std::string& program, FileError* error);
  // Removes what the ledgers of ended runs name, then those ledgers, for a
  // run about to write beside `base`: a fresh file whose folder went away
  // is removed where that folder is found by what it is, should `base` be
  // in it; until then its ledger stays. Once per run, and once more in each
  // other folder while a ledger so waits.
  std::vector<Recovery> SweepEnded(const std::string& base);

 private:
  bool Ready(FileError* error);
  bool Append(const LedgerEntry& entry, bool flush, FileError* error);
  // Whether a file this run noted still stands: the ledger then stays for
  // the sweep of a later run.
  bool AnyNotedFileStands() const;

  std::string m_folder;
  std::string m_name;
  win32::FileHandle m_file;
  std::vector<LedgerEntry> m_noted;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_sweptIn;  // folders swept for
  bool m_waiting = false;  // a ledger waits for a folder that went away
};

namespace win32 {
// %LOCALAPPDATA%\Zarvel; empty where that is not set.
std::string DefaultLedgerFolder();
// What the ledger knows of a file: its volume and index.
LedgerEntry LedgerFileOf(const BY_HANDLE_FILE_INFORMATION& info);
// Writes the whole content of `from` into `into` from its start, cuts it
// there and flushes it. ERROR_SUCCESS or the code of the failure.
DWORD CopyContent(HANDLE from, HANDLE into);
// Makes a new file named `base`, kFreshSuffix and six characters, open as
// `access` and shared with nobody (it shows as in use until it is closed),
// and notes it in `ledger`.
FileHandle CreateFreshFile(Ledger& ledger, const std::string& base, DWORD access, std::string* name,
                           FileError* error);
}  // namespace win32

}  // namespace zarvel
