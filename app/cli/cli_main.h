#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "file_system.h"

namespace zarvel::cli {

// Runs zarvel-cli over `args` (without the program name); returns the exit
// status: 0 all processed, 1 any failed, 2 usage error.
int RunCli(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err);

}  // namespace zarvel::cli
