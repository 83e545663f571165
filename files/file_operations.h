#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "file_system.h"
#include "keep_original.h"

namespace zarvel {

// A fresh copy of a file, and the version of the file it was made from.
struct FreshCopy {
  std::string name;
  FileIdentity identity;
  FileIdentity sourceVersion;
};

// Copies what is left to read of `in` to `out`; the bytes copied are added
// to *copied.
bool CopyContents(InputFile& in, OutputFile& out, std::uint64_t* copied, FileError* error);

// Copies the regular file `source` to a fresh file named after `base`, kept
// as `durability` says. The
// source is read as one version: should it change while it is read, nothing
// is kept and the error says kChanged. Errors about the copy itself name
// `shownName`, the file the user knows it as. On failure nothing is left.
bool CopyToFresh(FileSystem& fs, const std::string& source, const std::string& base,
                 const std::string& shownName, Durability durability, FreshCopy* copy,
                 FileError* error);

// Whether the open file `in`, once `bytesRead` bytes were read from it, was
// read whole as the version `version`; if not, `code` naming `path`.
bool ReadAsOneVersion(InputFile& in, const std::string& path, const FileIdentity& version,
                      std::uint64_t bytesRead, FileError* error,
                      FileError::Code code = FileError::Code::kChanged);

// Fills a file through `produce`.
using FileProducer = std::function<bool(OutputFile& out, FileError* error)>;

// A check made once the new file is complete, right before it replaces the
// program; false (with the error filled) keeps the program as it is.
using LastCheck = std::function<bool(FileError* error)>;

// Writes a fresh file beside `path` through `produce`, flushes it and puts
// it in the place of `path`, which must still be the version `expected`.
// With `keep` (and its suffix), the original is kept first, right before it
// is replaced. On any failure `path` is untouched, nothing is kept and, but
// where the error names it as the one complete result, the fresh file is
// gone.
bool WriteFileAtomically(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                         const FileProducer& produce, const LastCheck& lastCheck, FileError* error,
                         KeepOriginal* keep = nullptr);

// The name of a fresh file named after `base`, as long as it will be.
std::string FreshNameOf(const std::string& base);

}  // namespace zarvel
