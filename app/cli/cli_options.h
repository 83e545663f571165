#pragma once

#include <string>
#include <vector>

namespace zarvel::cli {

struct CliOptions {
  std::vector<std::string> files;
  bool keepToolParam = false;
  bool keepTemp = false;
  bool dryRun = false;
  bool json = false;
  bool help = false;
  bool version = false;
};

// False with *error set for a usage error.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

extern const char kUsage[];

}  // namespace zarvel::cli
