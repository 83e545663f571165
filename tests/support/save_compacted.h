#pragma once

#include <string>

#include "file_system.h"
#include "mapped_file.h"

namespace zarvel::test {

// Writes the compacted data of `file` over `path` as it is now (with no
// version read before, no last check and no backup).
inline bool SaveCompacted(const CMappedFile& file, FileSystem& fs, const std::string& path,
                          FileError* error) {
  FileIdentity current;
  return fs.Identify(path, &current, error) && file.SaveCompacted(fs, path, current, {}, error);
}

}  // namespace zarvel::test
