#pragma once

// The file layer under the commands: every file the commands read, create,
// replace or delete goes through a FileSystem, so tests can put a faulty one
// in its place. Paths are UTF-8.
//
// The rules every implementation keeps: a file is never written through a
// name that exists (a fresh file is made and renamed into place); a program
// is replaced only while it is still the version that was read; what the
// program is (owner, mode, extended attributes, ACLs, its other names) is
// kept; nothing of ours is left behind.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvel {

// Why a file operation failed, as facts: the file, what happened, and where
// a complete result or the original was kept. Front ends word it.
struct FileError {
  enum class Code {
    kNone,                 // nothing failed
    kSystem,               // the system refused or the disk failed: see `system`
    kInUse,                // another program holds the file locked
    kChanged,              // another program changed it since it was read
    kChangedWhileRead,     // another program changed it while it was read
    kChangedWhileWritten,  // another program changed it while it was written
    kCut,                  // another program cut it short
    kReadingsDiffer,       // two readings of the program differ
    kTaken,                // the name asked for is taken: nothing was done
    kAllNamesTaken,        // every numbered name up to this one is taken
    kNoLinks,              // the file system cannot give a file a second name
    kOutputFailed,         // what was written for the caller could not be written
  };
  // What a failure left complete beside the file, at `keptAs`.
  enum class Kept { kNothing, kConverted, kProgram, kOriginal };

  std::string path;
  Code code = Code::kNone;
  int system = 0;  // errno; the Win32 error code on Windows
  Kept kept = Kept::kNothing;
  std::string keptAs;
  // The program was replaced before this failed (its folder could not be
  // flushed after the rename): a warning on a converted program.
  bool afterCommit = false;
  // The new version has the runner's owner or group, not the program's:
  // only the superuser may give a file away. A note on a converted program.
  bool ownerChanged = false;

  bool Failed() const { return code != Code::kNone; }
  // Another program changed the file under us.
  bool IsChange() const {
    return code == Code::kChanged || code == Code::kChangedWhileRead ||
           code == Code::kChangedWhileWritten || code == Code::kCut;
  }
};

// Fills *error (when given) and returns false, for `return Fail(...)`.
inline bool FailWith(FileError* error, const std::string& path, FileError::Code code,
                     int system = 0) {
  if (error) *error = FileError{path, code, system, FileError::Kept::kNothing, {}};
  return false;
}

// One version of one file: which file it is and what it held when it was
// looked at. Two looks at an unchanged file give the same identity.
struct FileIdentity {
  std::uint64_t device = 0;  // the device; the volume serial number on Windows
  std::uint64_t index = 0;   // the inode; the file index on Windows
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // last modification, in nanoseconds (100 ns units on Windows)
  // The last change of the file or of what it is (ctime; the change time on
  // Windows), which no other program can set back as it can the
  // modification time.
  std::int64_t changed = 0;
  std::uint32_t links = 1;  // how many names the file has; not part of the version

  bool operator==(const FileIdentity& other) const {
    return SameBytes(other) && changed == other.changed;
  }
  // The same file with the same size and modification time: what a second
  // name given to it, which changes its change time alone, leaves it.
  bool SameBytes(const FileIdentity& other) const {
    return device == other.device && index == other.index && size == other.size &&
           modified == other.modified;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// Whether two identities are of the same file, whatever versions they saw.
inline bool IsSameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.index == b.index;
}

// A program a run rewrote in its own file (it has several names) and that
// was stopped before the new content was complete on the disk: the next run
// puts the original back, and says so.
struct Recovery {
  std::string program;
  // Nothing failed: the original is back. Else why it could not be put
  // back, and where it is kept (kept, keptAs).
  FileError failure;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `capacity` bytes; *got == 0 means the end of the file.
  virtual bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
                    FileError* error) = 0;
  // The identity of the open file as it is now.
  virtual bool Identify(FileIdentity* identity, FileError* error) = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool Write(const unsigned char* data, std::size_t size, FileError* error) = 0;
  // Cuts what was written back to its first `size` bytes; later writes go
  // on from there.
  virtual bool Truncate(std::uint64_t size, FileError* error) = 0;
  // Completes the file and closes it: checks that it holds exactly what was
  // written (nobody cut or emptied it meanwhile) and, for a durable file,
  // flushes it to the disk. Its identity then goes to *identity.
  virtual bool Commit(FileIdentity* identity, FileError* error) = 0;
};

// A file opened to be mapped whole, read-write and shared with the file, as
// a working copy is: no other opener is admitted while it is open. Closing
// it (destroying it) unmaps the view and closes the file.
class MappableFile {
 public:
  virtual ~MappableFile() = default;
  virtual bool Size(std::uint64_t* size, FileError* error) = 0;
  // The granularity of mapped views (65,536 where the platform has none).
  virtual std::uint32_t Granularity() const = 0;
  // Maps the first `length` bytes; every byte changed through the view is a
  // change of the file. Null, with the error filled, when that failed.
  virtual unsigned char* Map(std::uint32_t length, FileError* error) = 0;
  // Reads up to `capacity` bytes from `offset` through the file, not the
  // view: a file another program cut gives a short read here, where the view
  // would fault. The bytes are those of the view, marks included.
  virtual bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t capacity,
                      std::size_t* got, FileError* error) = 0;
  // The identity of the open file as it is now.
  virtual bool Identify(FileIdentity* identity, FileError* error) = 0;
  // Whether another program wrote to the file, cut or grew it since it was
  // opened (what is written through the view does not count). False where
  // nobody else can write it, and where nothing could watch it: the caller
  // then has only its identity to go by.
  virtual bool WrittenByOthers() = 0;
};

// How a fresh file is kept.
enum class Durability {
  // A working copy: closed, not flushed. Where the system can make a file
  // without a name, no name leads to it until it is moved into place
  // (MoveInto): no other program can find it to write it, and a run that
  // ends first leaves nothing of it. This process reaches it by its name.
  kScratch,
  kDurable,  // about to replace a program: flushed to the disk
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The size of a regular file; false for a missing file or a directory.
  virtual bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) {
    FileIdentity identity;
    if (!Identify(path, &identity, error)) return false;
    *size = identity.size;
    return true;
  }
  // The identity of the regular file `path` names (through links).
  virtual bool Identify(const std::string& path, FileIdentity* identity, FileError* error) = 0;
  // The path of the file itself when `path` is a symbolic link (to any
  // depth and length), else `path`. False when the link cannot be resolved.
  virtual bool ResolveLinks(const std::string& path, std::string* real, FileError* error) = 0;
  // False when a file of this name could not be made in its folder (the
  // name or the whole path is too long).
  virtual bool CheckNameFits(const std::string& path, FileError* error) = 0;

  // Opens a regular file for reading and holds it from writers that lock:
  // a file another program holds locked for writing is refused.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) = 0;
  // Opens an existing regular file to be mapped (MappableFile); a file that
  // another program has open is refused as in use.
  virtual std::unique_ptr<MappableFile> OpenForMapping(const std::string& path,
                                                       FileError* error) = 0;
  // Makes a new file that did not exist, named `base` followed by
  // FreshSuffix and six characters; its name goes to *name. The file stays
  // marked as in use by this process until it is committed.
  virtual std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                                  std::string* name, FileError* error) = 0;

  // Checks that `path` is still the version `expected`, that no other
  // program holds it locked, and that it may be written (it has a write bit
  // and the runner may write it). A changed file fails with kChanged.
  virtual bool CheckReplaceable(const std::string& path, const FileIdentity& expected,
                                FileError* error) = 0;
  // Puts the committed file `replacement` in the place of `target`, which
  // must still be the version `expected` (checked right before, as
  // CheckReplaceable does). The result keeps the owner, group, mode,
  // extended attributes and ACLs of `target`; a target with several names
  // keeps them all (the content is copied back into it); a name given by
  // AddName after it was read is not one of them. The folder is
  // flushed. On failure `target` is as it was; `replacement` is removed
  // unless the cause names it as the one complete result. What fails after
  // the program is replaced (the folder's flush) returns true with the
  // failure in *error, marked afterCommit.
  virtual bool Replace(const std::string& target, const std::string& replacement,
                       const FileIdentity& expected, FileError* error) = 0;
  // Renames `from` to `to`, replacing whatever has that name (a link or a
  // FIFO is replaced, never opened).
  virtual bool MoveInto(const std::string& from, const std::string& to, FileError* error) = 0;
  // Gives the file `path`, while it is still the version `expected`, the
  // further name `name` (a hard link). Fails with kExists when `name` is
  // taken and with kNoLinks where the file system has no hard links.
  virtual bool AddName(const std::string& path, const FileIdentity& expected,
                       const std::string& name, FileError* error) = 0;
  // Renames the committed file `from` to `to` unless `to` exists (kExists),
  // and flushes the folder.
  virtual bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) = 0;
  // Makes the file `name`, which must not exist (kTaken when it does), to
  // be written and committed (flushed): the way to a free name where the
  // file system can neither give a file a second name nor rename one
  // without replacing. Until it is committed it is this run's own, which a
  // later run removes should this one end first; then it is the user's.
  virtual std::unique_ptr<OutputFile> CreateAt(const std::string& name, FileError* error) = 0;
  // Gives the committed file `to` what the program `from` is: its owner and
  // group (as far as this process may), mode, extended attributes and ACLs;
  // on Windows its security descriptor and attributes.
  virtual bool TakeMetadata(const std::string& from, const std::string& to, FileError* error) = 0;
  // Gives the committed fresh file `path` the mode of a new file that the
  // user asked for (0666 less the umask, where files have modes): a fresh
  // file is made for this process alone (0600).
  virtual bool GiveUsualMode(const std::string& path, FileError* error) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Removes `path` only while it is still the file `expected` names.
  virtual bool RemoveIfSame(const std::string& path, const FileIdentity& expected) = 0;
  // Notes the file `path`, while it is still the version `expected`, as
  // this run's own until it removes it or calls Release: should the run end
  // abruptly first (killed, or ended by its system without notice), a later
  // run removes it, as long as it is still that file and nobody holds it.
  virtual void ClaimUntilEnd(const std::string& path, const FileIdentity& expected) = 0;
  // The file `path` that ClaimUntilEnd noted is the user's again.
  virtual void Release(const std::string& path) = 0;
  // Removes what runs of ours that ended abruptly left, as far as their
  // ledgers name it: their fresh files, and the originals of programs they
  // were rewriting in place, which first go back into those programs. What
  // was put back, or could not be, comes back. A file is never taken for
  // ours by its name. `base` is the program about to be rewritten.
  virtual std::vector<Recovery> RemoveLeftovers(const std::string& base) = 0;
};

// What follows the base name of every fresh file: "part.nc.zarvel-Ab12Cd".
inline constexpr char kFreshSuffix[] = ".zarvel-";
inline constexpr std::size_t kFreshUniqueLength = 6;

// Fills *error (when given) for `path`, which another program changed;
// returns false, for `return FailChanged(...)`.
inline bool FailChanged(FileError* error, const std::string& path,
                        FileError::Code code = FileError::Code::kChanged) {
  return FailWith(error, path, code);
}

// Records in *error (when given) that the failure left `name` complete as
// `kept`; returns false.
inline bool KeptAs(FileError* error, FileError::Kept kept, const std::string& name) {
  if (error) {
    error->kept = kept;
    error->keptAs = name;
  }
  return false;
}

struct Ledger;
class UnnamedFiles;

// The machine's own files. What it makes beside the programs is noted in
// a ledger in `ledgerFolder` (by default the runner's own state folder:
// $XDG_STATE_HOME/zarvel or ~/.local/state/zarvel, %LOCALAPPDATA%\Zarvel on
// Windows), which is how a later run knows what a killed one left.
class LocalFileSystem final : public FileSystem {
 public:
  LocalFileSystem();
  explicit LocalFileSystem(std::string ledgerFolder);
  ~LocalFileSystem() override;
  LocalFileSystem(const LocalFileSystem&) = delete;
  LocalFileSystem& operator=(const LocalFileSystem&) = delete;

  bool Identify(const std::string& path, FileIdentity* identity, FileError* error) override;
  bool ResolveLinks(const std::string& path, std::string* real, FileError* error) override;
  bool CheckNameFits(const std::string& path, FileError* error) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override;
  std::unique_ptr<MappableFile> OpenForMapping(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                          std::string* name, FileError* error) override;
  bool CheckReplaceable(const std::string& path, const FileIdentity& expected,
                        FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               const FileIdentity& expected, FileError* error) override;
  bool MoveInto(const std::string& from, const std::string& to, FileError* error) override;
  bool AddName(const std::string& path, const FileIdentity& expected, const std::string& name,
               FileError* error) override;
  bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) override;
  std::unique_ptr<OutputFile> CreateAt(const std::string& name, FileError* error) override;
  bool TakeMetadata(const std::string& from, const std::string& to, FileError* error) override;
  bool GiveUsualMode(const std::string& path, FileError* error) override;
  bool Remove(const std::string& path) override;
  bool RemoveIfSame(const std::string& path, const FileIdentity& expected) override;
  void ClaimUntilEnd(const std::string& path, const FileIdentity& expected) override;
  void Release(const std::string& path) override;
  std::vector<Recovery> RemoveLeftovers(const std::string& base) override;

  // For a signal that ends the run once its own fresh files are removed:
  // removes this run's ledger, as the end of the run would, unless a file
  // it notes must outlive the run. Only system calls; to be called while no
  // file operation is under way (the signals blocked during each).
  void EndLedgerIfDone();

 private:
  // The path through which this process reaches the file `path`: a
  // working copy no name leads to yet has one of its own.
  std::string Reach(const std::string& path) const;

  std::unique_ptr<Ledger> m_ledger;
  std::unique_ptr<UnnamedFiles> m_unnamed;
};

}  // namespace zarvel
