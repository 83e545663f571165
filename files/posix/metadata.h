#pragma once

#include <string>

#include "descriptor.h"

namespace zarvel::posix {

// Gives the file open on `to` what the file open on `from` is: its owner and
// group (as far as this process may set them), its permission bits, its
// extended attributes and its ACLs.
bool CopyMetadata(int from, const struct stat& fromStatus, const std::string& fromPath, int to,
                  const std::string& toPath, FileError* error);

}  // namespace zarvel::posix
