/*
 * Keeps open files in a list under the names given to them, whatever the disk shows. Hold adds an
 * entry, the lookups go through Find, and Drop erases the entry along with its descriptor.
 */
#include "unnamed_files.h"

#include <fcntl.h>

#include <algorithm>

namespace zarvel {

using posix::Descriptor;
using posix::RetryInterrupted;

bool UnnamedFiles::Hold(int fd, const std::string& name, const std::string& base) {
  // A descriptor of its own, which holds neither the writer's lock nor its
  // offset: the file is reopened through it for each use.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  Descriptor held(RetryInterrupted([&] { return ::open(self.c_str(), O_PATH | O_CLOEXEC); }));
  if (!held.Valid()) return false;
  // A name already in the list is not refused: lookups and Drop then meet the older entry first.
  m_files.push_back({name, base, std::move(held)});
  return true;
}

const UnnamedFiles::File* UnnamedFiles::Find(const std::string& name) const {
  const auto found = std::find_if(m_files.begin(), m_files.end(),
                                  [&](const File& file) { return file.name == name; });
  // Points into m_files, so a later Hold or Drop may leave it dangling: use it at once.
  return found == m_files.end() ? nullptr : &*found;
}

std::string UnnamedFiles::Reach(const std::string& name) const {
  const File* file = Find(name);
  // Descriptor 7 gives /proc/self/fd/7, good only until Drop, after which the number may be
  // reused.
  return file ? "/proc/self/fd/" + std::to_string(file->fd.Get()) : std::string();
}

int UnnamedFiles::Held(const std::string& name) const {
  const File* file = Find(name);
  return file ? file->fd.Get() : -1;
}

std::string UnnamedFiles::BaseOf(const std::string& name) const {
  const File* file = Find(name);
  return file ? file->base : std::string();
}

bool UnnamedFiles::Drop(const std::string& name) {
  const auto found = std::find_if(m_files.begin(), m_files.end(),
                                  [&](const File& file) { return file.name == name; });
  if (found == m_files.end()) return false;
  m_files.erase(found);
  return true;
}

}  // namespace zarvel
