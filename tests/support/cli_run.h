#pragma once

// zarvel-cli run inside the test process, with the file layer of the test.

#include <sstream>
#include <string>
#include <vector>

#include "cli_main.h"

namespace zarvel::test {

// What one run of zarvel-cli gave.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunCliOn(FileSystem& fs, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::RunCli(fs, args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace zarvel::test
