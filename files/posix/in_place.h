#pragma once

// Writing a file in its own inode, so that it keeps every name it has.

#include <string>

#include "descriptor.h"

namespace zarvel::posix {

// Locks the file open for writing on `fd` against every other locker.
bool HoldAlone(int fd);

// Writes the content of the file open on `source` into the file open on
// `target` from its start, cuts it to that length and flushes it.
bool CopyContentInto(int source, int target);

// Opens the program `path` for reading and writing in place, while it is still the file
// `device`/`index` and no other program holds it; the lock goes with the
// descriptor. Fails with kChanged for another file, kInUse for one held.
Descriptor OpenInPlace(const std::string& path, std::uint64_t device, std::uint64_t index,
                       struct stat* st, FileError* error);

}  // namespace zarvel::posix
