#pragma once

// A new file that becomes the user's once it is complete: after its commit,
// a note (in the ledger) that it is no longer this run's to remove.

#include <functional>
#include <memory>

#include "file_system.h"

namespace zarvel {

// Passes every call on to `inner`; once a commit succeeds, `kept` runs, and
// its failure fails the commit.
std::unique_ptr<OutputFile> KeptOnCommit(std::unique_ptr<OutputFile> inner,
                                         std::function<bool(FileError* error)> kept);

}  // namespace zarvel
