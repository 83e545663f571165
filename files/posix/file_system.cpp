#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "descriptor.h"
#include "file_io.h"
#include "leftovers.h"
#include "metadata.h"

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

bool WriteAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = RetryInterrupted([&] { return ::pwrite(fd, data, size, offset); });
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Writes the content of `source` into the file open on `target` from its
// start, cuts it to that length and flushes it: the file keeps its inode and
// so every name it has.
bool CopyContentInto(int source, int target) {
  std::vector<unsigned char> block(1 << 20);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = RetryInterrupted([&] { return ::read(source, block.data(), block.size()); });
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAllAt(target, block.data(), static_cast<std::size_t>(n), offset)) return false;
    offset += n;
  }
  return ::ftruncate(target, offset) == 0 && ::fdatasync(target) == 0;
}

// Renames `replacement` over `target`, which must still name the file held.
bool RenameOver(const std::string& target, const struct stat& held, const std::string& replacement,
                FileError* error) {
  if (!StillNamed(target, held)) return FailChanged(error, target);
  if (::rename(replacement.c_str(), target.c_str()) != 0) return Fail(error, target, errno);
  return true;
}

// Locks the file open for writing on `fd` against every other locker.
bool HoldAlone(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
         (::fcntl(fd, F_OFD_SETLK, &range) == 0 || errno == EINVAL || errno == ENOLCK);
}

// A program with several names is rewritten in its own file. Should that
// fail midway, `replacement` holds the only complete result and is kept.
bool CopyBack(const std::string& target, Descriptor held, const std::string& replacement,
              int replacementFd, const FileIdentity& expected, FileError* error) {
  held.Reset();  // its shared lock would stand in the way of the exclusive one
  struct stat st {};
  Descriptor fd = posix::OpenRegular(target, O_WRONLY, true, &st, error);
  const bool mine = fd.Valid() && HoldAlone(fd.Get());
  if (!mine || posix::IdentityOf(st) != expected) {
    if (fd.Valid())
      mine ? FailChanged(error, target) : FailWith(error, target, FileError::Code::kInUse);
    ::unlink(replacement.c_str());
    return false;
  }
  if (!CopyContentInto(replacementFd, fd.Get())) {
    Fail(error, target, errno);
    return KeptAs(error, FileError::Kept::kConverted, replacement);
  }
  ::unlink(replacement.c_str());
  return true;
}

// A new name for a file that could not be made: kExists for a name that is
// taken, kNoLinks where the file system gives no second names.
bool FailNaming(FileError* error, const std::string& name, int code) {
  if (code == EEXIST) return FailWith(error, name, FileError::Code::kTaken);
  if (posix::MeansNoLinks(code)) return FailWith(error, name, FileError::Code::kNoLinks, code);
  return Fail(error, name, code);
}

}  // namespace

bool LocalFileSystem::Identify(const std::string& path, FileIdentity* identity, FileError* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Fail(error, path, errno);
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
  Descriptor fd = posix::OpenRegular(path, O_RDONLY, true, &st, error);
  if (!fd.Valid() || !posix::HoldFromWriters(fd.Get(), path, error)) return nullptr;
  return posix::MakeInputFile(std::move(fd), path);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateFresh(const std::string& base,
                                                         Durability durability, std::string* name,
                                                         FileError* error) {
  // The lock marks the file as in use. Should a sweep of leftovers take it
  // in the moment between creation and locking, the file is the sweep's and
  // another name is made.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = base + kFreshSuffix + "XXXXXX";
    Descriptor fd(::mkostemp(candidate.data(), O_CLOEXEC | O_APPEND));
    if (!fd.Valid()) {
      Fail(error, candidate, errno);
      return nullptr;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    *name = candidate;
    return posix::MakeOutputFile(std::move(fd), candidate, durability);
  }
  Fail(error, base, EBUSY);
  return nullptr;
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
    return CopyBack(target, std::move(held), replacement, fresh.Get(), expected, error);
  }
  done = done && RenameOver(target, st, replacement, error);
  if (!done) {
    ::unlink(replacement.c_str());
    return false;
  }
  return posix::FlushFolderOf(target, error);
}

bool LocalFileSystem::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(error, to, errno);
  return true;
}

bool LocalFileSystem::AddName(const std::string& path, const FileIdentity& expected,
                              const std::string& name, FileError* error) {
  if (::link(path.c_str(), name.c_str()) != 0) {
    return FailNaming(error, name, errno);
  }
  // The name was linked by path: it must have reached the version read.
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0 && posix::IdentityOf(st) == expected) return true;
  ::unlink(name.c_str());
  return FailChanged(error, path);
}

bool LocalFileSystem::MoveToFreeName(const std::string& from, const std::string& to,
                                     FileError* error) {
  if (!posix::RenameNoReplace(from, to)) {
    return FailNaming(error, to, errno);
  }
  return posix::FlushFolderOf(to, error);
}

bool LocalFileSystem::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool LocalFileSystem::RemoveIfSame(const std::string& path, const FileIdentity& expected) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (posix::IdentityOf(st) != expected) return false;
  return ::unlink(path.c_str()) == 0;
}

void LocalFileSystem::RemoveLeftovers(const std::string& base) {
  posix::RemoveUnheldFreshFiles(base);
}

}  // namespace zarvel
