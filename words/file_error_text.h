#pragma once

#include <string>

#include "file_system.h"

namespace zarvel {

// The text of the error box for a file that could not be read, created or
// written: a heading, the file's full path and the cause, each on a line.
std::string FileErrorText(const FileError& error);

}  // namespace zarvel
