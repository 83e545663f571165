#pragma once

#include <string>

namespace zarvel::posix {

// Removes the fresh files named `base` + kFreshSuffix + six characters in
// the folder of `base` that no live process holds.
void RemoveUnheldFreshFiles(const std::string& base);

}  // namespace zarvel::posix
