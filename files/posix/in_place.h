#pragma once

// Writing a file in its own inode, so that it keeps every name it has.

#include <functional>
#include <string>

#include "descriptor.h"

namespace zarvel::posix {

// Locks the file open for writing on `fd` against every other locker.
bool HoldAlone(int fd);

// Writes the content of the file open on `source` into the file open on
// `target` from its start, cuts it to that length and flushes it. With
// `alone`, asked after each block and at the end, a false answer stops the
// copy (errno EBUSY).
bool CopyContentInto(int source, int target, const std::function<bool()>& alone = {});

// How a program being rewritten in place is kept from other programs.
enum class Lease {
  kHeld,           // nobody else has it open; whoever opens it now is made to wait, and seen
  kOpenElsewhere,  // another program has it open
  kUnavailable,    // the file system or the runner's rights give no lease
};

// Takes a write lease on the file open for writing on `fd`, and no signal
// for its break: LeaseHeld tells whether another program asked for it.
Lease TakeLease(int fd);
// Whether the lease on `fd` still stands unbroken.
bool LeaseHeld(int fd);

// Opens the program `path` for reading and writing in place, while it is still the file
// `device`/`index` and no other program holds it; the lock goes with the
// descriptor. Fails with kChanged for another file, kInUse for one held.
Descriptor OpenInPlace(const std::string& path, std::uint64_t device, std::uint64_t index,
                       struct stat* st, FileError* error);

}  // namespace zarvel::posix
