/*
 * Factories that take ownership of an already open handle and return it wrapped as a reader or
 * writer.
 */
#pragma once

#include <memory>
#include <string>

#include "handle.h"

namespace zarvel::win32 {

std::unique_ptr<InputFile> MakeInputFile(FileHandle file, std::string path);
std::unique_ptr<OutputFile> MakeOutputFile(FileHandle file, std::string path,
                                           Durability durability);

}  // namespace zarvel::win32
