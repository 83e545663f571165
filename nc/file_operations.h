#pragma once

#include <functional>
#include <string>

#include "file_system.h"

namespace zarvel {

// Copies `source` to `target` (created or emptied) in large blocks. When
// reading, writing or flushing fails, the partial `target` is deleted.
bool CopyFileContents(FileSystem& fs, const std::string& source, const std::string& target,
                      FileError* error);

// Fills a file through `produce` and commits it.
using FileProducer = std::function<bool(OutputFile& out, FileError* error)>;

// Writes a new file beside `path` through `produce`, flushes it and renames
// it over `path`. On any failure `path` is untouched and the new file is gone.
bool WriteFileAtomically(FileSystem& fs, const std::string& path, const FileProducer& produce,
                         FileError* error);

}  // namespace zarvel
