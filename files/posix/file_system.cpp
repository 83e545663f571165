#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "descriptor.h"
#include "file_io.h"
#include "in_place.h"
#include "kept_on_commit.h"
#include "ledger.h"
#include "metadata.h"
#include "unnamed_files.h"

namespace zarvel {

using posix::Descriptor;
using posix::Fail;
using posix::RetryInterrupted;

namespace {

// The checks of CheckReplaceable on an open program; the program stays held
// from writers that lock while `fd` is open.
Descriptor OpenReplaceable(const std::string& path, const FileIdentity& expected, struct stat* st,
                           FileError* error) {
  Descriptor fd = posix::OpenRegular(path, O_RDONLY, true, st, error);
  if (!fd.Valid()) {
    if (errno == ENOENT) FailChanged(error, path);  // it was renamed or deleted
    return fd;
  }
  if (posix::IdentityOf(*st) != expected) {
    FailChanged(error, path);
    return Descriptor();
  }
  if (!posix::HoldFromWriters(fd.Get(), path, error)) return Descriptor();
  // A folder where no name may be removed or renamed takes no new version.
  if (posix::FolderForbidsRemoval(posix::FolderOf(path))) {
    Fail(error, path, EPERM);
    return Descriptor();
  }
  // A program without any write bit is read-only, also for the superuser.
  if ((st->st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    Fail(error, path, EACCES);
    return Descriptor();
  }
  return fd;
}

// Whether `path` still names the file open as `held`.
bool StillNamed(const std::string& path, const struct stat& held) {
  struct stat named {};
  return ::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

// Renames `replacement` over `target`, which must still name the file held.
bool RenameOver(const std::string& target, const struct stat& held, const std::string& replacement,
                FileError* error) {
  if (!StillNamed(target, held)) return FailChanged(error, target);
  if (::rename(replacement.c_str(), target.c_str()) != 0) return Fail(error, target, errno);
  return true;
}

// A file in the folder of `base` that no name leads to (O_TMPFILE), locked
// as in use until it is closed. Invalid, with errno, where the file system
// makes no such files.
Descriptor OpenUnnamed(const std::string& base) {
  const std::string folder = posix::FolderOf(base);
  Descriptor fd(RetryInterrupted(
      [&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600); }));
  if (fd.Valid()) ::flock(fd.Get(), LOCK_EX | LOCK_NB);  // nobody else can reach it yet
  return fd;
}

// Gives the unnamed file open on `fd` a fresh name beside `base`, noted in
// the ledger first: a run stopped before the note leaves no file at all.
// False, with errno, when no name could be given.
bool NameFresh(Ledger& ledger, int fd, const std::string& base, std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate = base + kFreshSuffix + posix::RandomName(kFreshUniqueLength);
    ledger.NoteFresh(fd, candidate);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      ledger.Place(fd, candidate);
      *name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Whether the error of an O_TMPFILE open, or of naming such a file, says
// that the file system (or the system) has no such files, rather than
// that the folder refused a file.
bool MeansNoUnnamedFiles(int code) {
  return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT;
}

// A fresh file beside `base`, locked as in use until it is closed and
// noted in the ledger.
Descriptor MakeFresh(Ledger& ledger, const std::string& base, std::string* name, FileError* error) {
  // Should a sweep of leftovers take the file in the moment between its
  // creation and the lock, the file is the sweep's and another name is made.
  ledger.Prepare();
  Descriptor unnamed = OpenUnnamed(base);
  if (unnamed.Valid() && NameFresh(ledger, unnamed.Get(), base, name)) return unnamed;
  if (!MeansNoUnnamedFiles(errno)) {
    Fail(error, base + kFreshSuffix + "XXXXXX", errno);
    return unnamed;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = base + kFreshSuffix + "XXXXXX";
    Descriptor fd(::mkostemp(candidate.data(), O_CLOEXEC | O_APPEND));
    if (!fd.Valid()) {
      Fail(error, candidate, errno);
      return fd;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    ledger.NoteFresh(fd.Get(), candidate);
    ledger.Place(fd.Get(), candidate);
    *name = candidate;
    return fd;
  }
  Fail(error, base, EBUSY);
  return Descriptor();
}

// A complete, flushed copy of the program open on `program` (`st`), beside
// it and noted in the ledger as its original, so that a run stopped while
// the program is rewritten in place leaves the next one what to put back.
Descriptor KeepOriginalBeside(Ledger& ledger, const std::string& target, int program,
                              const struct stat& st, std::string* name, FileError* error) {
  Descriptor fd = MakeFresh(ledger, target, name, error);
  if (!fd.Valid()) return fd;
  const bool kept = posix::CopyContentInto(program, fd.Get()) ? true : Fail(error, *name, errno);
  if (kept && posix::FlushFolderOf(target, error) &&
      ledger.NoteOriginal(fd.Get(), *name, st, target, error)) {
    return fd;
  }
  ::unlink(name->c_str());
  return Descriptor();
}

// Whether the program open on `fd` reads exactly as the file open on
// `expected`: after a copy-back without a lease, what shows that nobody
// wrote into it meanwhile.
bool ReadsAs(int fd, int expected) {
  struct stat a {};
  struct stat b {};
  if (::fstat(fd, &a) != 0 || ::fstat(expected, &b) != 0 || a.st_size != b.st_size) return false;
  std::vector<unsigned char> one(1 << 20);
  std::vector<unsigned char> other(1 << 20);
  for (off_t offset = 0; offset < a.st_size;) {
    const ssize_t n = RetryInterrupted([&] { return ::pread(fd, one.data(), one.size(), offset); });
    const ssize_t m =
        RetryInterrupted([&] { return ::pread(expected, other.data(), other.size(), offset); });
    if (n <= 0 || n != m || std::memcmp(one.data(), other.data(), static_cast<std::size_t>(n))) {
      return false;
    }
    offset += n;
  }
  return true;
}

// A program with several names is rewritten in its own file, its original
// and the conversion kept beside it, and noted, until the new content is on
// the disk: what a stopped copy-back leaves is then known to the next run.
// Nobody else may have the program open: a lease makes whoever opens it
// meanwhile wait, and the copy-back then gives the program its original
// back and keeps the conversion; where there is no lease, the program must
// read as the conversion at the end. Should the copy-back fail midway, the
// original goes back in; failing that, it is kept and named.
bool CopyBack(Ledger& ledger, const std::string& target, Descriptor held,
              const std::string& replacement, int replacementFd, const FileIdentity& expected,
              FileError* error) {
  held.Reset();  // its shared lock would stand in the way of the exclusive one
  struct stat st {};
  Descriptor fd = posix::OpenInPlace(target, expected.device, expected.index, &st, error);
  const posix::Lease lease = fd.Valid() ? posix::TakeLease(fd.Get()) : posix::Lease::kUnavailable;
  if (fd.Valid() && lease == posix::Lease::kOpenElsewhere) {
    FailWith(error, target, FileError::Code::kInUse);
    fd.Reset();
  }
  if (fd.Valid() && (::fstat(fd.Get(), &st) != 0 || posix::IdentityOf(st) != expected)) {
    FailChanged(error, target);
    fd.Reset();
  }
  std::string originalName;
  Descriptor original;
  if (fd.Valid() && ledger.NoteCopyBack(replacementFd, replacement, st, target, error)) {
    original = KeepOriginalBeside(ledger, target, fd.Get(), st, &originalName, error);
  }
  if (!original.Valid()) {
    ::unlink(replacement.c_str());
    return false;
  }
  const bool leased = lease == posix::Lease::kHeld;
  const int program = fd.Get();
  const bool copied = posix::CopyContentInto(
      replacementFd, program, [leased, program] { return !leased || posix::LeaseHeld(program); });
  const int code = errno;
  if (copied && (leased || ReadsAs(program, replacementFd))) {
    ::unlink(originalName.c_str());
    ::unlink(replacement.c_str());
    return true;
  }
  if (copied) {
    // Someone wrote into the program as it was rewritten: their bytes are in
    // it, the original and the conversion stay beside it.
    ledger.NoteKept(originalName, nullptr);
    ledger.NoteKept(replacement, nullptr);
    FailWith(error, target, FileError::Code::kChangedWhileWritten);
    return KeptAs(error, FileError::Kept::kOriginal, originalName);
  }
  const bool seen = code == EBUSY;  // another program asked for the program
  if (posix::CopyContentInto(original.Get(), program)) {
    ::unlink(originalName.c_str());
    if (!seen) {
      ::unlink(replacement.c_str());
      return Fail(error, target, code);
    }
    ledger.NoteKept(replacement, nullptr);
    FailWith(error, target, FileError::Code::kInUse);
    return KeptAs(error, FileError::Kept::kConverted, replacement);
  }
  ::unlink(replacement.c_str());
  Fail(error, target, code);
  return KeptAs(error, FileError::Kept::kOriginal, originalName);
}

// Whether this process may remove a name of the file `path` names, which
// a sticky folder allows only the file's owner, the folder's and the
// superuser, and an append-only or immutable folder nobody.
bool MayRemoveNameOf(const std::string& path) {
  struct stat folder {};
  struct stat file {};
  if (::stat(posix::FolderOf(path).c_str(), &folder) != 0 || ::stat(path.c_str(), &file) != 0) {
    return false;
  }
  if (posix::FolderForbidsRemoval(posix::FolderOf(path))) return false;
  const uid_t me = ::geteuid();
  return !(folder.st_mode & S_ISVTX) || me == 0 || file.st_uid == me || folder.st_uid == me;
}

// A new name for a file that could not be made: kExists for a name that is
// taken, kNoLinks where the file system gives no second names.
bool FailNaming(FileError* error, const std::string& name, int code) {
  if (code == EEXIST) return FailWith(error, name, FileError::Code::kTaken);
  if (posix::MeansNoLinks(code)) return FailWith(error, name, FileError::Code::kNoLinks, code);
  return Fail(error, name, code);
}

}  // namespace

LocalFileSystem::LocalFileSystem() : LocalFileSystem(posix::DefaultLedgerFolder()) {}

LocalFileSystem::LocalFileSystem(std::string ledgerFolder)
    : m_ledger(std::make_unique<Ledger>(std::move(ledgerFolder))),
      m_unnamed(std::make_unique<UnnamedFiles>()) {}

LocalFileSystem::~LocalFileSystem() = default;

std::string LocalFileSystem::Reach(const std::string& path) const {
  std::string reach = m_unnamed->Reach(path);
  return reach.empty() ? path : reach;
}

bool LocalFileSystem::Identify(const std::string& path, FileIdentity* identity, FileError* error) {
  struct stat st {};
  if (::stat(Reach(path).c_str(), &st) != 0) return Fail(error, path, errno);
  if (!posix::RequireRegular(st, path, error)) return false;
  *identity = posix::IdentityOf(st);
  return true;
}

bool LocalFileSystem::ResolveLinks(const std::string& path, std::string* real, FileError* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    *real = path;
    return true;
  }
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
  if (!resolved) return Fail(error, path, errno);
  *real = resolved.get();
  return true;
}

bool LocalFileSystem::CheckNameFits(const std::string& path, FileError* error) {
  const long nameMax = ::pathconf(posix::FolderOf(path).c_str(), _PC_NAME_MAX);
  const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
  if (posix::NameOf(path).size() > limit || path.size() >= PATH_MAX) {
    return Fail(error, path, ENAMETOOLONG);
  }
  return true;
}

std::unique_ptr<InputFile> LocalFileSystem::OpenForReading(const std::string& path,
                                                           FileError* error) {
  struct stat st {};
  Descriptor fd = posix::OpenRegular(Reach(path), O_RDONLY, true, &st, error);
  if (!fd.Valid()) {
    if (error) error->path = path;
    return nullptr;
  }
  if (!posix::HoldFromWriters(fd.Get(), path, error)) return nullptr;
  return posix::MakeInputFile(std::move(fd), path);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateFresh(const std::string& base,
                                                         Durability durability, std::string* name,
                                                         FileError* error) {
  if (durability == Durability::kScratch) {
    // A working copy: held where no other program can find it.
    Descriptor unnamed = OpenUnnamed(base);
    std::string reserved;
    do {
      reserved = base + kFreshSuffix + posix::RandomName(kFreshUniqueLength);
    } while (m_unnamed->Held(reserved) >= 0);
    if (unnamed.Valid() && m_unnamed->Hold(unnamed.Get(), reserved, base)) {
      *name = reserved;
      return posix::MakeOutputFile(std::move(unnamed), reserved, durability);
    }
  }
  Descriptor fd = MakeFresh(*m_ledger, base, name, error);
  if (!fd.Valid()) return nullptr;
  return posix::MakeOutputFile(std::move(fd), *name, durability);
}

bool LocalFileSystem::CheckReplaceable(const std::string& path, const FileIdentity& expected,
                                       FileError* error) {
  struct stat st {};
  return OpenReplaceable(path, expected, &st, error).Valid();
}

bool LocalFileSystem::Replace(const std::string& target, const std::string& replacement,
                              const FileIdentity& expected, FileError* error) {
  struct stat st {};
  Descriptor held = OpenReplaceable(target, expected, &st, error);
  struct stat made {};
  Descriptor fresh;
  if (held.Valid()) fresh = posix::OpenRegular(replacement, O_RDONLY, false, &made, error);
  bool done =
      fresh.Valid() && posix::CopyMetadata(held.Get(), st, target, fresh.Get(), replacement, error);
  // Only the names it had when it was read count: a backup's name is not one.
  if (done && st.st_nlink > 1 && expected.links > 1) {
    const bool copied =
        CopyBack(*m_ledger, target, std::move(held), replacement, fresh.Get(), expected, error);
    m_ledger->Forget(replacement);  // gone, or kept as the user's
    return copied;
  }
  done = done && RenameOver(target, st, replacement, error);
  if (!done) {
    // Where it is now: its folder may have been renamed meanwhile.
    bool removed = false;
    if (!m_ledger->RemovePlaced(replacement, &removed)) ::unlink(replacement.c_str());
    return false;
  }
  m_ledger->Forget(replacement);
  // The program is replaced: what fails now is a warning on it.
  if (!posix::FlushFolderOf(target, error) && error) error->afterCommit = true;
  struct stat now {};
  if (error && ::fstat(fresh.Get(), &now) == 0 &&
      (now.st_uid != st.st_uid || now.st_gid != st.st_gid)) {
    error->ownerChanged = true;
  }
  return true;
}

bool LocalFileSystem::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  std::string named = from;
  const int unnamed = m_unnamed->Held(from);
  // A working copy no name leads to gets its fresh name now, then `to`.
  if (unnamed >= 0) {
    m_ledger->Prepare();
    if (!NameFresh(*m_ledger, unnamed, m_unnamed->BaseOf(from), &named)) {
      return Fail(error, to, errno);
    }
    m_unnamed->Drop(from);
  }
  if (::rename(named.c_str(), to.c_str()) != 0) {
    const int code = errno;
    if (unnamed >= 0) Remove(named);
    return Fail(error, to, code);
  }
  m_ledger->Forget(named);
  return true;
}

bool LocalFileSystem::AddName(const std::string& path, const FileIdentity& expected,
                              const std::string& name, FileError* error) {
  // A second name this process could not take away again would leave the
  // backup a name of the program, written with it.
  if (!MayRemoveNameOf(path)) return FailNaming(error, name, EPERM);
  m_ledger->NoteSecondName(name, expected, path);
  if (::link(path.c_str(), name.c_str()) != 0) {
    return FailNaming(error, name, errno);
  }
  // The name was linked by path: it must have reached the version read.
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0 && posix::IdentityOf(st).SameBytes(expected)) return true;
  ::unlink(name.c_str());
  return FailChanged(error, path);
}

bool LocalFileSystem::MoveToFreeName(const std::string& from, const std::string& to,
                                     FileError* error) {
  struct stat moved {};
  if (::lstat(from.c_str(), &moved) != 0) return Fail(error, from, errno);
  if (!posix::RenameNoReplace(from, to)) {
    return FailNaming(error, to, errno);
  }
  m_ledger->Forget(from);
  if (posix::FlushFolderOf(to, error)) return true;
  // A name that may not outlive a power loss is no backup: it goes again,
  // while it is still the file moved there.
  struct stat named {};
  if (::lstat(to.c_str(), &named) == 0 && named.st_dev == moved.st_dev &&
      named.st_ino == moved.st_ino) {
    ::unlink(to.c_str());
  }
  return false;
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateAt(const std::string& name, FileError* error) {
  m_ledger->Prepare();
  Descriptor fd(RetryInterrupted([&] {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND,
                  0600);
  }));
  if (!fd.Valid()) {
    FailNaming(error, name, errno);
    return nullptr;
  }
  // In use, as a fresh file is, until it is complete.
  ::flock(fd.Get(), LOCK_EX | LOCK_NB);
  m_ledger->NoteFresh(fd.Get(), name);
  Ledger& ledger = *m_ledger;
  return KeptOnCommit(posix::MakeOutputFile(std::move(fd), name, Durability::kDurable),
                      [&ledger, name](FileError* e) {
                        return posix::FlushFolderOf(name, e) && ledger.NoteKept(name, e);
                      });
}

bool LocalFileSystem::TakeMetadata(const std::string& from, const std::string& to,
                                   FileError* error) {
  struct stat st {};
  struct stat made {};
  Descriptor source = posix::OpenRegular(from, O_RDONLY, true, &st, error);
  Descriptor target;
  if (source.Valid()) target = posix::OpenRegular(to, O_RDONLY, false, &made, error);
  return target.Valid() && posix::CopyMetadata(source.Get(), st, from, target.Get(), to, error);
}

bool LocalFileSystem::GiveUsualMode(const std::string& path, FileError* error) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(Reach(path).c_str(), 0666 & ~mask) != 0) return Fail(error, path, errno);
  return true;
}

bool LocalFileSystem::Remove(const std::string& path) {
  if (m_unnamed->Drop(path)) return true;  // it goes with our hold on it
  // A fresh file of this run goes where it is, wherever its folder went.
  bool removed = false;
  if (m_ledger->RemovePlaced(path, &removed)) return removed;
  return ::unlink(path.c_str()) == 0;
}

bool LocalFileSystem::RemoveIfSame(const std::string& path, const FileIdentity& expected) {
  struct stat st {};
  const int unnamed = m_unnamed->Held(path);
  if (unnamed >= 0) {
    return ::fstat(unnamed, &st) == 0 && posix::IdentityOf(st) == expected && m_unnamed->Drop(path);
  }
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (posix::IdentityOf(st) != expected) return false;
  return ::unlink(path.c_str()) == 0;
}

void LocalFileSystem::ClaimUntilEnd(const std::string& path, const FileIdentity& expected) {
  struct stat st {};
  Descriptor fd = posix::OpenRegular(path, O_RDONLY, false, &st, nullptr);
  if (fd.Valid() && posix::IdentityOf(st).SameBytes(expected)) m_ledger->NoteFresh(fd.Get(), path);
}

void LocalFileSystem::Release(const std::string& path) {
  m_ledger->NoteKept(path, nullptr);
}

void LocalFileSystem::EndLedgerIfDone() {
  m_ledger->EndIfDone();
}

std::vector<Recovery> LocalFileSystem::RemoveLeftovers(const std::string& base) {
  // Wherever its programs lie, one look at the ledgers per run (and one in
  // each other folder while a ledger waits for a folder that went away).
  return m_ledger->SweepEnded(base);
}

}  // namespace zarvel
