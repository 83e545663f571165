/*
 * Hands an open descriptor to a file object that owns it; `path` serves error messages.
 */
#pragma once

#include <memory>
#include <string>

#include "descriptor.h"

namespace zarvel::posix {

std::unique_ptr<InputFile> MakeInputFile(Descriptor fd, std::string path);
std::unique_ptr<OutputFile> MakeOutputFile(Descriptor fd, std::string path, Durability durability);

}  // namespace zarvel::posix
