#pragma once

#include <string>

namespace zarvel::win32 {

// Removes the fresh files named `base` + kFreshSuffix + six letters and
// digits in the folder of `base` that nobody has open.
void RemoveUnheldFreshFiles(const std::string& base);

}  // namespace zarvel::win32
