#pragma once

// The picture of a program: its toolpath read as the lift check reads it,
// with each lift where it stands and what the conversion does with it, and
// the picture written to a file of its own.

#include <string>

#include "file_system.h"
#include "risky_lifts.h"
#include "toolpath.h"

namespace zarvel {

// Reads the program at `path` twice, one version: once for the checks of
// its lifts, once for its toolpath. A lift is shown removed where the
// conversion `risky` asks for removes it. False, with the error, where the
// program could not be read (or changed between the readings).
bool ReadToolpath(FileSystem& fs, const std::string& path, RiskyLifts risky, Toolpath* toolpath,
                  FileError* error);

// Writes `bytes` as the file `path`: a fresh file, flushed, then renamed to
// `path` (whatever had that name is replaced). On failure nothing is left.
bool WritePictureFile(FileSystem& fs, const std::string& path, const std::string& bytes,
                      FileError* error);

}  // namespace zarvel
