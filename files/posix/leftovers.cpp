/*
 * Clears a folder of fresh files left by ended runs. The folder is listed once, names are matched
 * by pattern, and each match is removed only if its lock can be taken at once.
 */
#include "leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cctype>
#include <memory>

#include "descriptor.h"

namespace zarvel::posix {
namespace {

bool IsFreshNameOf(const std::string& name, const std::string& baseName) {
  const std::string prefix = baseName + kFreshSuffix;
  // The length must match exactly, so a longer name that merely starts with the prefix is left
  // alone.
  if (name.size() != prefix.size() + kFreshUniqueLength || name.compare(0, prefix.size(), prefix)) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// A live process holds each of its fresh files locked; a file that can be
// locked here was left by a run that ended without removing it.
void RemoveIfUnheld(int folder, const char* name) {
  Descriptor fd(RetryInterrupted([&] {
    return ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  struct stat opened {};
  if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
  // The name may have passed to another file between the open and the lock, so it is looked up
  // again and removed only if it still leads to the locked inode.
  struct stat named {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) ::unlinkat(folder, name, 0);
}

}  // namespace

void RemoveUnheldFreshFiles(const std::string& base) {
  const std::string baseName = NameOf(base);
  Descriptor folder(::open(FolderOf(base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) return;
  // closedir closes the descriptor it was given, so the listing gets a duplicate and the original
  // stays usable for openat and unlinkat.
  Descriptor forListing(::dup(folder.Get()));
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(forListing.Get()), ::closedir);
  if (!listing) return;
  forListing.Release();  // closedir closes it
  while (const dirent* entry = ::readdir(listing.get())) {
    if (IsFreshNameOf(entry->d_name, baseName)) RemoveIfUnheld(folder.Get(), entry->d_name);
  }
}

}  // namespace zarvel::posix
