#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "file_system.h"

namespace zarvel::cli {

// Runs zarvel-cli over `args` (without the program name); returns the exit
// status: 0 all processed, 1 any failed, 2 usage error. `outputAsBytes`, when
// given, is called before a diff goes to `out`, to stop any translation of
// line ends there. `userMachineFile` is the machine profile of the estimates
// unless --machine names one; where it does not exist, or is empty, the
// defaults hold.
int RunCli(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, const std::function<void()>& outputAsBytes = {},
           const std::string& userMachineFile = {});

}  // namespace zarvel::cli
