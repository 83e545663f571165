#pragma once

// Working copies that no name leads to while they matter. Each is made
// with O_TMPFILE and held by this process alone, known by the fresh name it
// will get; no other program can find it, so nothing another program writes
// can reach it, whatever the file system's clock shows. It gets its name
// only when it is moved into place, and a run that ends first leaves
// nothing of it.

#include <string>
#include <vector>

#include "descriptor.h"

namespace zarvel {

class UnnamedFiles {
 public:
  // Holds the unnamed file open on `fd` as `name`, made beside `base`.
  // False when it could not be held (it is then not one of these).
  bool Hold(int fd, const std::string& name, const std::string& base);
  // The path through which this process reaches the file held as `name`
  // (its descriptor's link under /proc/self/fd), or an empty path when no
  // such file is held.
  std::string Reach(const std::string& name) const;
  // The descriptor (O_PATH) of the file held as `name`, or -1.
  int Held(const std::string& name) const;
  // What the file held as `name` was made beside.
  std::string BaseOf(const std::string& name) const;
  // Lets go of the file held as `name`, which goes with it; false when
  // none is held.
  bool Drop(const std::string& name);

 private:
  struct File {
    std::string name;
    std::string base;
    posix::Descriptor fd;
  };
  const File* Find(const std::string& name) const;
  std::vector<File> m_files;
};

}  // namespace zarvel
