#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zarvel::cli {

struct CliOptions {
  std::vector<std::string> files;
  bool keepToolParam = false;
  bool keepTemp = false;
  bool dryRun = false;
  bool json = false;
  bool noSizeLimit = false;
  bool diff = false;  // print what converting would change; write nothing
};

// What the command line asks for.
enum class CliRequest {
  kRun,         // process the files
  kShownHelp,   // --help or --version was answered on `out`
  kUsageError,  // the error and a hint went to `err`
};

CliRequest ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                           std::ostream& out, std::ostream& err);

}  // namespace zarvel::cli
