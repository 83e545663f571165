#pragma once

// The last close of a program that a rename has replaced frees its blocks,
// and on ext4 that takes tens of milliseconds for a program of a few
// hundred megabytes: longer than any other step after the rename. Here it
// is done by a short-lived process of its own, so that this one goes on (to
// the next program, or to its end) meanwhile. Nothing of the file's content
// is read or written there: the process waits until this one has let go of
// the file, closes it and ends.

#include "descriptor.h"

namespace zarvel::posix {

// The size from which a replaced program is freed by a process of its own:
// a smaller one is freed in less time than it takes to start that process
// (about 1 ms, far more in a process as large as the fuzzer).
inline constexpr off_t kFreedElsewhereFrom = off_t{16} << 20;

// Closes `fd`, the last descriptor of a file no name leads to any more, and
// leaves the freeing of its blocks to a process of its own; where the system
// gives none, the file is closed here.
void CloseReplaced(Descriptor fd);

}  // namespace zarvel::posix
