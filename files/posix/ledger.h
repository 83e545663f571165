#pragma once

// The ledger of one process on POSIX: a file in the ledger folder that the
// process holds locked (flock) while it lives, and in which it notes each
// fresh file it makes. A ledger nobody holds belongs to a run that ended; a
// sweep removes what it names and then the ledger.

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "descriptor.h"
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

  // Notes the fresh file open on `fd` as `name`. Without a ledger (no folder
  // for it) nothing is noted: the file is then never swept.
  void NoteFresh(int fd, const std::string& name);
  // Notes, flushed to the disk, that the complete and flushed file open on
  // `fd`, named `name`, is the original of the program `program` (`st`).
  bool NoteOriginal(int fd, const std::string& name, const struct stat& st,
                    const std::string& program, FileError* error);
  // Notes, flushed to the disk, that the complete and flushed conversion
  // open on `fd`, named `name`, is about to be copied back into the program
  // `program` (`st`), and which folder holds them.
  bool NoteCopyBack(int fd, const std::string& name, const struct stat& st,
                    const std::string& program, FileError* error);
  // Notes, flushed, that the fresh file `name` is complete and the user's:
  // no sweep removes it.
  bool NoteKept(const std::string& name, FileError* error);
  // Notes that the program `program` (`expected`) is about to get the
  // second name `name`.
  void NoteSecondName(const std::string& name, const FileIdentity& expected,
                      const std::string& program);
  // Removes the ledger's own file unless a file it notes must outlive the
  // run; only system calls, so a signal handler may call it.
  void EndIfDone();
  // Removes what the ledgers of ended runs name, then those ledgers, for a
  // run about to write beside `base`: a fresh file whose folder went away
  // (renamed, not mounted) is removed where that folder is found by what it
  // is, should `base` be in it; until then its ledger stays. Once per run,
  // and once more in each other folder while a ledger so waits.
  std::vector<Recovery> SweepEnded(const std::string& base);

  // Keeps hold of the folder of the fresh file open on `fd`, named `name`,
  // so that it is removed where it is, should its folder be renamed.
  void Place(int fd, const std::string& name);
  // Removes the fresh file `name` in its folder, wherever that is now,
  // while it is still the file made (*removed says whether it went); false
  // when it is not one this run placed. Forget lets go of a placed file that
  // took another name.
  bool RemovePlaced(const std::string& name, bool* removed);
  void Forget(const std::string& name);

 private:
  bool Ready(FileError* error);
  bool Append(const LedgerEntry& entry, bool flush, FileError* error);
  // Whether a file this run noted still stands: the ledger then stays for
  // the sweep of a later run.
  bool AnyNotedFileStands() const;

  std::string m_folder;
  posix::Descriptor m_folderFd;  // the folder, once it is found trusted
  std::string m_base;            // the ledger's name in it
  std::string m_name;
  posix::Descriptor m_fd;
  std::vector<LedgerEntry> m_noted;
  struct Placed {
    std::string name;
    posix::Descriptor folder;
    std::string base;
    LedgerEntry file;  // its device, index and birth time
  };
  std::vector<Placed> m_placed;
  std::vector<std::pair<dev_t, ino_t>> m_sweptIn;  // the folders swept for (device, inode)
  bool m_waiting = false;                          // a ledger waits for a folder that went away
};

namespace posix {
// $XDG_STATE_HOME/zarvel, else ~/.local/state/zarvel; empty without a home.
std::string DefaultLedgerFolder();
// Opens the ledgers' folder `folder` (an absolute path) when it can be
// trusted: it is the effective user's and nobody else may write it, and so
// is every folder on the way to it, or it is the superuser's and nobody else
// may rename what it holds. With `create` a missing folder is made (mode
// 0700), but only inside a folder of the effective user's own. Invalid
// otherwise, with errno set when a call failed.
Descriptor OpenTrustedFolder(const std::string& folder, bool create);
}  // namespace posix

}  // namespace zarvel
