#pragma once

// Putting a new version of a program in the place of the old one.

#include <string>

#include "handle.h"

namespace zarvel {
struct Ledger;
}

namespace zarvel::win32 {

// The checks of CheckReplaceable: `path` is still the version `expected`,
// it is not read-only, and it can be opened at this moment to be written
// and renamed while others may only read it (a program another one has
// open for writing, or open without sharing writes, is in use). The open
// program comes back, what it is goes to *info.
FileHandle OpenReplaceable(const std::string& path, const FileIdentity& expected,
                           BY_HANDLE_FILE_INFORMATION* info, FileError* error);

// Gives the file `to` the security descriptor (owner, group, ACL, as far
// as this process may) and the attributes of the file `from`.
bool TakeSecurityAndAttributes(const std::string& from, const std::string& to, FileError* error);

// Puts the complete file `replacement` in the place of `target` (with the
// attributes `attributes`): the
// replacement first takes the program's security descriptor (owner, group,
// ACL) and attributes, then one rename replaces the program, written through
// to the disk. A kill at any moment leaves the program or its new version
// under its name, never neither. On failure `target` is as it was and
// `replacement` is gone.
bool PutInPlace(const std::string& target, const std::string& replacement, DWORD attributes,
                FileError* error);

// Writes the content of `replacement` into the file `target` itself, which
// keeps every name it has. The original is kept, flushed and noted in
// `ledger`, beside it until the new content is on the disk: should the copy
// fail midway, it goes back in (or is kept and named in the cause); should
// the run be killed, the next one puts it back. `replacement` is gone.
bool CopyBack(Ledger& ledger, const std::string& target, const std::string& replacement,
              const FileIdentity& expected, FileError* error);

}  // namespace zarvel::win32
