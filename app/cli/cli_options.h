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
  bool check = false;        // classify the lifts; write nothing
  bool refuseRisky = false;  // classify the lifts; convert only when all are plain
  bool json = false;
  bool noSizeLimit = false;
  std::string backupSuffix;  // --backup: keep each original as FILE+suffix
  bool diff = false;         // print what converting would change; write nothing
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
