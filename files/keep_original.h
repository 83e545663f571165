#pragma once

// The original of a program kept under a name of its own before a new
// version replaces it: FILE.bak, or FILE.bak.1, FILE.bak.2, ... when that
// name is taken. A name that exists is never written over.

#include <string>

#include "file_system.h"

namespace zarvel {

// What is kept of a program, and where it went.
struct KeepOriginal {
  std::string suffix;     // FILE + suffix; empty keeps nothing
  std::string keptAs;     // filled: the name the original is kept under
  FileIdentity identity;  // filled: the file kept under it
  // Filled: the program's version once kept; a second name changes its
  // change time and nothing else.
  FileIdentity program;
  // Filled: the name held this very version already and is taken as the
  // backup as it is; it is the user's, never removed.
  bool found = false;
};

// Gives the version `expected` of the program `path` the first free name of
// FILE+suffix, FILE+suffix+".1", FILE+suffix+".2", ...: the program's own file
// under a second name (no copy) where the file system allows it and the
// program has no other names, else a flushed copy; where the copy would go,
// a name that holds the program byte for byte already (the backup of a run
// stopped before its replace) is the backup. On failure nothing is left and
// the error names the file and the cause.
bool KeepOriginalOf(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                    KeepOriginal* keep, FileError* error);

// Removes what KeepOriginalOf made, as long as it is still that file.
void ForgetOriginal(FileSystem& fs, const KeepOriginal& keep);

}  // namespace zarvel
