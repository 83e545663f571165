#pragma once

// Putting a new version of a program in the place of the old one.

#include <string>

#include "handle.h"

namespace zarvel::win32 {

// The checks of CheckReplaceable: `path` is still the version `expected`,
// it is not read-only, and it can be opened at this moment to be written
// and renamed while others may only read it (a program another one has
// open for writing, or open without sharing writes, is in use). The open
// program comes back, what it is goes to *info.
FileHandle OpenReplaceable(const std::string& path, const FileIdentity& expected,
                           BY_HANDLE_FILE_INFORMATION* info, FileError* error);

// Puts the complete file `replacement` in the place of `target` (the
// version `expected`, with the attributes `attributes`) by ReplaceFileW,
// which gives it the target's attributes, ACLs and creation time. On
// failure `target` is as it was and `replacement` is gone, but where the
// cause names the file the program was kept in.
bool PutInPlace(const std::string& target, const std::string& replacement,
                const FileIdentity& expected, DWORD attributes, FileError* error);

// Writes the content of `replacement` into the file `target` itself, which
// keeps every name it has. Should the copy fail midway, `replacement` holds
// the one complete result, is kept and named in the cause; else it is gone.
bool CopyBack(const std::string& target, const std::string& replacement,
              const FileIdentity& expected, FileError* error);

}  // namespace zarvel::win32
