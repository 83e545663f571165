#include "ledger.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "copy_back_proof.h"
#include "in_place.h"
#include "ledger_sweep.h"

namespace zarvel {

using posix::Descriptor;
using posix::RetryInterrupted;

namespace {

// Whether a folder on the way to the ledgers is safe from other users: it
// is the runner's or the superuser's, and nobody else may rename what is in
// it (no write bit for others, or the sticky bit). The ledgers' own folder
// must be the runner's alone.
bool Trusted(const struct stat& st, bool last) {
  const uid_t me = ::geteuid();
  if (!S_ISDIR(st.st_mode)) return false;
  if (last) return st.st_uid == me && (st.st_mode & 022) == 0;
  return (st.st_uid == me || st.st_uid == 0) && ((st.st_mode & 022) == 0 || (st.st_mode & S_ISVTX));
}

}  // namespace

namespace posix {

Descriptor OpenTrustedFolder(const std::string& folder, bool create) {
  if (folder.empty() || folder[0] != '/') {
    errno = ENOENT;
    return Descriptor();
  }
  Descriptor at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 1;
  while (at.Valid() && start < folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    const std::string part = folder.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    const bool last = start >= folder.size();
    struct stat above {};
    if (::fstat(at.Get(), &above) != 0) return Descriptor();
    const auto openPart = [&] {
      return RetryInterrupted([&] {
        return ::openat(at.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      });
    };
    Descriptor next(openPart());
    // A missing folder is made only in a folder of the runner's own: never
    // in another user's home, as a run with that user's HOME would.
    if (!next.Valid() && errno == ENOENT && create && above.st_uid == ::geteuid()) {
      if (::mkdirat(at.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) return Descriptor();
      next = Descriptor(openPart());
    }
    struct stat st {};
    if (!next.Valid() || ::fstat(next.Get(), &st) != 0) return Descriptor();
    if (!Trusted(st, last)) {
      errno = EACCES;
      return Descriptor();
    }
    at = std::move(next);
  }
  return at;
}

}  // namespace posix

namespace {

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
  return cwd ? std::string(cwd.get()) + "/" + path : path;
}

bool IsLedgerName(const std::string& name) {
  const std::size_t prefix = std::strlen(kLedgerPrefix);
  const std::size_t extension = std::strlen(kLedgerExtension);
  return name.size() > prefix + extension && name.compare(0, prefix, kLedgerPrefix) == 0 &&
         name.compare(name.size() - extension, extension, kLedgerExtension) == 0;
}

// The generation of the file open on `fd`; 0 where the file system does not
// tell it.
std::uint32_t GenerationOf(int fd) {
  int generation = 0;
  return ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0 ? static_cast<std::uint32_t>(generation)
                                                          : 0;
}

// The generation of the regular file `path` names in the folder open on
// `folder` (not through a link), while it is the file (device, index) of
// `file`; 0 when it cannot be opened to ask.
std::uint32_t GenerationAt(int folder, const std::string& path, const LedgerEntry& file) {
  Descriptor fd(RetryInterrupted([&] {
    return ::openat(folder, path.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  struct stat st {};
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_dev) != file.device ||
      static_cast<std::uint64_t>(st.st_ino) != file.index) {
    return 0;
  }
  return GenerationOf(fd.Get());
}

// The device, index, birth time and generation of the file `path` names in
// the folder open on `folder` (not through a link), or of the file open on
// `folder` when `path` is empty.
bool LookAt(int folder, const std::string& path, LedgerEntry* file) {
  struct statx st {};
  const int flags = path.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
  if (::statx(folder, path.c_str(), flags, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0 ||
      !S_ISREG(st.stx_mode)) {
    return false;
  }
  file->device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
  file->index = st.stx_ino;
  file->born =
      (st.stx_mask & STATX_BTIME)
          ? static_cast<std::uint64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec
          : 0;
  file->generation = path.empty() ? GenerationOf(folder) : GenerationAt(folder, path, *file);
  return true;
}

// The same, for the file `path` names (from the working folder), or the
// file open on `fd` when `path` is empty.
bool Look(int fd, const std::string& path, LedgerEntry* file) {
  return LookAt(path.empty() ? fd : AT_FDCWD, path, file);
}

// Whether `file` is the very file `entry` noted: its device, index and birth
// time, and its generation where both tell one.
bool IsNoted(const LedgerEntry& file, const LedgerEntry& entry) {
  const bool generationsAgree =
      file.generation == 0 || entry.generation == 0 || file.generation == entry.generation;
  return file.device == entry.device && file.index == entry.index && file.born == entry.born &&
         generationsAgree;
}

// The entry of `kind` for the file open on `fd`, named `name`, that stands
// for the program `program` (the file `st`).
bool EntryForProgram(int fd, const std::string& name, const struct stat& st,
                     const std::string& program, LedgerEntry::Kind kind, LedgerEntry* entry,
                     FileError* error) {
  if (!Look(fd, "", entry)) return posix::Fail(error, name, errno);
  entry->kind = kind;
  entry->path = Absolute(name);
  entry->programDevice = static_cast<std::uint64_t>(st.st_dev);
  entry->programIndex = static_cast<std::uint64_t>(st.st_ino);
  entry->program = Absolute(program);
  return true;
}

// Whether `path` names the file `entry` noted.
bool Names(const std::string& path, const LedgerEntry& entry) {
  LedgerEntry named;
  return Look(-1, path, &named) && IsNoted(named, entry);
}

// Whether the file open on `fd` is still named `name` in `folder`.
bool StillNamedIn(int folder, const std::string& name, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes the fresh file of an ended run from the folder open on `folder`,
// where it is named `name`, while it is still that file and nobody holds it.
void RemoveFreshIn(int folder, const std::string& name, const LedgerEntry& entry) {
  Descriptor fd(RetryInterrupted([&] {
    return ::openat(folder, name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  LedgerEntry opened;
  if (!fd.Valid() || !Look(fd.Get(), "", &opened) || !IsNoted(opened, entry)) return;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
  LedgerEntry named;
  if (LookAt(folder, name, &named) && IsNoted(named, entry)) ::unlinkat(folder, name.c_str(), 0);
}

// Whether the folder open on `folder` is the one the fresh file `entry`
// was made in.
bool IsFolderOf(int folder, const LedgerEntry& entry) {
  struct stat st {};
  return folder >= 0 && ::fstat(folder, &st) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == entry.folderDevice &&
         static_cast<std::uint64_t>(st.st_ino) == entry.folderIndex;
}

// Removes the fresh file of an ended run where it is: in the folder it was
// made in, at its path or, where the folder went elsewhere, in `here` (the
// folder this run works in, or -1) when `here` is that folder. False when
// its folder is away: a later run is to look again.
bool RemoveFresh(const LedgerEntry& entry, int here) {
  const bool folderNoted = entry.folderDevice != 0 || entry.folderIndex != 0;
  Descriptor atPath(RetryInterrupted([&] {
    return ::open(posix::FolderOf(entry.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }));
  const std::string name = posix::NameOf(entry.path);
  if (atPath.Valid() && (!folderNoted || IsFolderOf(atPath.Get(), entry))) {
    RemoveFreshIn(atPath.Get(), name, entry);
    return true;
  }
  if (!folderNoted) return true;  // nothing tells where its folder went
  if (!IsFolderOf(here, entry)) return false;
  RemoveFreshIn(here, name, entry);
  return true;
}

// Whether `folder` is, as it is now, the folder `copyBack` noted.
bool IsNotedFolder(const std::string& folder, const LedgerEntry& copyBack) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == copyBack.folderDevice &&
         static_cast<std::uint64_t>(st.st_ino) == copyBack.folderIndex;
}

ReadAtFn ReaderOf(int fd) {
  return [fd](std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    const ssize_t n =
        RetryInterrupted([&] { return ::pread(fd, buffer, capacity, static_cast<off_t>(offset)); });
    if (n < 0) return false;
    *got = static_cast<std::size_t>(n);
    return true;
  };
}

// Whether the program open on `program` holds what a copy-back of the
// conversion `copyBack` names over the original open on `original` leaves.
bool LeftByTheCopyBack(int program, int original, const LedgerEntry& copyBack) {
  struct stat st {};
  Descriptor converted = posix::OpenRegular(copyBack.path, O_RDONLY, false, &st, nullptr);
  LedgerEntry opened;
  if (!converted.Valid() || !Look(converted.Get(), "", &opened) || !IsNoted(opened, copyBack)) {
    return false;
  }
  struct stat programStatus {};
  struct stat originalStatus {};
  if (::fstat(program, &programStatus) != 0 || ::fstat(original, &originalStatus) != 0)
    return false;
  CopyBackFiles files;
  files.program = ReaderOf(program);
  files.programSize = static_cast<std::uint64_t>(programStatus.st_size);
  files.original = ReaderOf(original);
  files.originalSize = static_cast<std::uint64_t>(originalStatus.st_size);
  files.converted = ReaderOf(converted.Get());
  files.convertedSize = static_cast<std::uint64_t>(st.st_size);
  return IsLeftByACopyBack(files);
}

// Puts the original `entry` names back into its program, where the program
// holds nothing but what the copy-back `copyBack` left. False when it is to
// be tried again by a later run (the program is in use, or its folder is
// away: renamed, on a share that is not mounted, a stick that was pulled);
// *recovery says what was done, and names no program when the original is
// gone (its run got to its end).
bool PutOriginalBack(const LedgerEntry& entry, const LedgerEntry* copyBack, Recovery* recovery) {
  recovery->program = entry.program;
  const bool folderSeen = copyBack && IsNotedFolder(posix::FolderOf(entry.path), *copyBack);
  struct stat st {};
  Descriptor original = posix::OpenRegular(entry.path, O_RDONLY, false, &st, nullptr);
  LedgerEntry opened;
  if (!original.Valid() || !Look(original.Get(), "", &opened) || !IsNoted(opened, entry)) {
    recovery->program.clear();
    // Gone only where its folder is seen without it.
    return folderSeen || !copyBack;
  }
  FileError error;
  struct stat programStatus {};
  Descriptor program = posix::OpenInPlace(entry.program, entry.programDevice, entry.programIndex,
                                          &programStatus, &error);
  if (program.Valid() &&
      !(copyBack && LeftByTheCopyBack(program.Get(), original.Get(), *copyBack))) {
    // Written since by someone else (or the ledger names no conversion to
    // tell): the program is theirs, and the original is kept beside it.
    FailChanged(&error, entry.program);
    program.Reset();
  }
  if (program.Valid() && posix::CopyContentInto(original.Get(), program.Get())) {
    ::unlink(entry.path.c_str());
    return true;
  }
  if (program.Valid()) posix::Fail(&error, entry.program, errno);
  recovery->failure = error;
  KeptAs(&recovery->failure, FileError::Kept::kOriginal, entry.path);
  return error.code != FileError::Code::kInUse;  // a program in use is tried again
}

// Removes the second name an ended run gave the program as its backup
// while the program still has it: the replace never came, and a backup
// must not be a name of a program that is written in place.
bool SecondNameStands(const LedgerEntry& entry) {
  struct stat name {};
  struct stat program {};
  if (::lstat(entry.path.c_str(), &name) != 0 || ::stat(entry.program.c_str(), &program) != 0) {
    return false;
  }
  return S_ISREG(name.st_mode) && name.st_dev == program.st_dev && name.st_ino == program.st_ino &&
         static_cast<std::uint64_t>(name.st_dev) == entry.programDevice &&
         static_cast<std::uint64_t>(name.st_ino) == entry.programIndex;
}

void RemoveSecondName(const LedgerEntry& entry) {
  if (SecondNameStands(entry)) ::unlink(entry.path.c_str());
}

std::string ReadAll(int fd) {
  std::string text;
  char block[8192];
  for (;;) {
    const ssize_t n = RetryInterrupted([&] { return ::read(fd, block, sizeof block); });
    if (n <= 0) return text;
    text.append(block, static_cast<std::size_t>(n));
  }
}

// Sweeps the ledger `name` in `folder` if its run has ended; `here` is the
// folder this run works in (or -1). False when the ledger stays, for a
// later run to try again.
bool SweepOne(int folder, const std::string& name, int here, std::vector<Recovery>* recoveries) {
  Descriptor fd(RetryInterrupted([&] {
    return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }));
  if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return true;  // its run lives
  // A ledger another user could have written is not obeyed.
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 022) != 0) {
    return true;
  }
  if (!StillNamedIn(folder, name, fd.Get())) return true;  // another sweep took it
  const SweepCalls calls{PutOriginalBack,
                         [here](const LedgerEntry& entry) { return RemoveFresh(entry, here); },
                         RemoveSecondName};
  if (!SweepEntries(ParseLedger(ReadAll(fd.Get())), calls, recoveries)) return false;
  ::unlinkat(folder, name.c_str(), 0);
  return true;
}

}  // namespace

namespace posix {

std::string DefaultLedgerFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/zarvel";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/zarvel";
  return std::string();
}

}  // namespace posix

Ledger::Ledger(std::string folder) : m_folder(std::move(folder)) {}

Ledger::~Ledger() {
  EndIfDone();
}

void Ledger::EndIfDone() {
  if (m_fd.Valid() && !AnyNotedFileStands()) ::unlinkat(m_folderFd.Get(), m_base.c_str(), 0);
}

bool Ledger::AnyNotedFileStands() const {
  return AnyStillStands(m_noted, [](const LedgerEntry& entry) {
    return entry.kind == LedgerEntry::Kind::kSecondName ? SecondNameStands(entry)
                                                        : Names(entry.path, entry);
  });
}

bool Ledger::Ready(FileError* error) {
  if (m_fd.Valid()) return true;
  if (m_folder.empty()) return posix::Fail(error, "$HOME", ENOENT);  // nowhere for a ledger
  if (!m_folderFd.Valid()) m_folderFd = posix::OpenTrustedFolder(m_folder, true);
  if (!m_folderFd.Valid()) return posix::Fail(error, m_folder, errno);
  // Locked from the start: a sweep that opens it first finds it empty and
  // removes it, and then another is made.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string base =
        kLedgerPrefix + std::to_string(::getpid()) + "-" + posix::RandomName(6) + kLedgerExtension;
    Descriptor fd(RetryInterrupted([&] {
      return ::openat(m_folderFd.Get(), base.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!fd.Valid() && errno == EEXIST) continue;
    if (!fd.Valid()) return posix::Fail(error, m_folder, errno);
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0 || opened.st_nlink == 0) continue;
    m_fd = std::move(fd);
    m_base = base;
    m_name = m_folder + "/" + base;
    return true;
  }
  return posix::Fail(error, m_folder, EBUSY);
}

bool Ledger::Append(const LedgerEntry& entry, bool flush, FileError* error) {
  if (!Ready(error)) return false;
  const std::string line = FormatLedgerEntry(entry);
  const ssize_t n = RetryInterrupted([&] { return ::write(m_fd.Get(), line.data(), line.size()); });
  if (n != static_cast<ssize_t>(line.size()))
    return posix::Fail(error, m_name, n < 0 ? errno : ENOSPC);
  if (flush && ::fdatasync(m_fd.Get()) != 0) return posix::Fail(error, m_name, errno);
  m_noted.push_back(entry);
  return true;
}

void Ledger::NoteFresh(int fd, const std::string& name) {
  LedgerEntry entry;
  if (!Look(fd, "", &entry)) return;
  entry.path = Absolute(name);
  // Its folder, by what it is: a later run finds the file there wherever
  // the folder went.
  struct stat folder {};
  if (::stat(posix::FolderOf(entry.path).c_str(), &folder) == 0) {
    entry.folderDevice = static_cast<std::uint64_t>(folder.st_dev);
    entry.folderIndex = static_cast<std::uint64_t>(folder.st_ino);
  }
  Append(entry, false, nullptr);
}

bool Ledger::NoteOriginal(int fd, const std::string& name, const struct stat& st,
                          const std::string& program, FileError* error) {
  LedgerEntry entry;
  return EntryForProgram(fd, name, st, program, LedgerEntry::Kind::kOriginal, &entry, error) &&
         Append(entry, true, error);
}

bool Ledger::NoteCopyBack(int fd, const std::string& name, const struct stat& st,
                          const std::string& program, FileError* error) {
  LedgerEntry entry;
  if (!EntryForProgram(fd, name, st, program, LedgerEntry::Kind::kCopyBack, &entry, error)) {
    return false;
  }
  struct stat folder {};
  if (::stat(posix::FolderOf(program).c_str(), &folder) != 0) {
    return posix::Fail(error, program, errno);
  }
  entry.folderDevice = static_cast<std::uint64_t>(folder.st_dev);
  entry.folderIndex = static_cast<std::uint64_t>(folder.st_ino);
  return Append(entry, true, error);
}

bool Ledger::NoteKept(const std::string& name, FileError* error) {
  if (!m_fd.Valid()) return true;  // nothing was noted, so nothing is swept
  LedgerEntry entry;
  if (!Look(-1, name, &entry)) return posix::Fail(error, name, errno);
  entry.kind = LedgerEntry::Kind::kKept;
  entry.path = Absolute(name);
  return Append(entry, true, error);
}

void Ledger::NoteSecondName(const std::string& name, const FileIdentity& expected,
                            const std::string& program) {
  Append(SecondNameEntry(expected.device, expected.index, Absolute(name), Absolute(program)), false,
         nullptr);
}

void Ledger::Place(int fd, const std::string& name) {
  // What no longer stands at its name is let go of first.
  m_placed.erase(std::remove_if(m_placed.begin(), m_placed.end(),
                                [](const Placed& placed) {
                                  LedgerEntry named;
                                  return !LookAt(placed.folder.Get(), placed.base, &named) ||
                                         !IsNoted(named, placed.file);
                                }),
                 m_placed.end());
  LedgerEntry file;
  Descriptor folder(RetryInterrupted(
      [&] { return ::open(posix::FolderOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder.Valid() || !Look(fd, "", &file)) return;
  m_placed.push_back(Placed{name, std::move(folder), posix::NameOf(name), file});
}

bool Ledger::RemovePlaced(const std::string& name, bool* removed) {
  const auto placed = std::find_if(m_placed.begin(), m_placed.end(),
                                   [&](const Placed& p) { return p.name == name; });
  if (placed == m_placed.end()) return false;
  LedgerEntry named;
  *removed = LookAt(placed->folder.Get(), placed->base, &named) && IsNoted(named, placed->file) &&
             ::unlinkat(placed->folder.Get(), placed->base.c_str(), 0) == 0;
  m_placed.erase(placed);
  return true;
}

void Ledger::Forget(const std::string& name) {
  m_placed.erase(std::remove_if(m_placed.begin(), m_placed.end(),
                                [&](const Placed& p) { return p.name == name; }),
                 m_placed.end());
}

std::vector<Recovery> Ledger::SweepEnded(const std::string& base) {
  std::vector<Recovery> recoveries;
  Descriptor here(RetryInterrupted([&] {
    return ::open(posix::FolderOf(Absolute(base)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }));
  struct stat st {};
  const std::pair<dev_t, ino_t> folder = here.Valid() && ::fstat(here.Get(), &st) == 0
                                             ? std::pair{st.st_dev, st.st_ino}
                                             : std::pair<dev_t, ino_t>{0, 0};
  // One look per run, and one more in each other folder while an ended
  // run's ledger waits for a folder that went away.
  if (!m_sweptIn.empty() &&
      (!m_waiting || std::find(m_sweptIn.begin(), m_sweptIn.end(), folder) != m_sweptIn.end())) {
    return recoveries;
  }
  m_sweptIn.push_back(folder);
  m_waiting = false;
  if (!m_folderFd.Valid()) m_folderFd = posix::OpenTrustedFolder(m_folder, false);
  if (!m_folderFd.Valid()) return recoveries;  // none, or one that is not ours alone
  const Descriptor& ledgers = m_folderFd;
  Descriptor forListing(::dup(ledgers.Get()));
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(forListing.Get()), ::closedir);
  if (!listing) return recoveries;
  forListing.Release();        // closedir closes it
  ::rewinddir(listing.get());  // the copy shares where an earlier listing ended
  const std::string& own = m_base;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (IsLedgerName(name) && (own.empty() || name != own)) {
      if (!SweepOne(ledgers.Get(), name, here.Get(), &recoveries)) m_waiting = true;
    }
  }
  return recoveries;
}

}  // namespace zarvel
