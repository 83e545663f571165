#include "cli_options.h"

#include <utility>

namespace zarvel::cli {

const char kUsage[] =
    "Usage: zarvel-cli [OPTIONS] FILE...\n"
    "Removes the tool lifts (and the tool-parameter line) from each NC program,\n"
    "rewriting it in place. A program that fails is left exactly as it was.\n"
    "\n"
    "  --keep-tool-param  leave the tool-parameter line in the program\n"
    "  --keep-temp        keep the working copy FILE.temp\n"
    "  --dry-run          analyse only: no file is changed, no working copy is left\n"
    "  --json             one JSON object per FILE on standard output\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "File names are shown as they are; bytes of a name that are not UTF-8 are\n"
    "shown as \\xHH.\n"
    "\n"
    "Exit status: 0 when every file was processed, 1 when any failed or the\n"
    "report could not be written, 2 for a usage error; 129, 130 or 143 when\n"
    "stopped by SIGHUP, SIGINT or SIGTERM (nothing of the run is left behind).\n";

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                     std::string* error) {
  const std::pair<const char*, bool CliOptions::*> flags[] = {
      {"--keep-tool-param", &CliOptions::keepToolParam},
      {"--keep-temp", &CliOptions::keepTemp},
      {"--dry-run", &CliOptions::dryRun},
      {"--json", &CliOptions::json},
      {"--help", &CliOptions::help},
      {"--version", &CliOptions::version},
  };
  bool onlyFiles = false;
  for (const std::string& arg : args) {
    if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
      options->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    bool known = false;
    for (const auto& [name, member] : flags) {
      if (arg == name) {
        options->*member = true;
        known = true;
      }
    }
    if (!known) {
      *error = "unknown option '" + arg + "'";
      return false;
    }
  }
  if (options->files.empty() && !options->help && !options->version) {
    *error = "no FILE given";
    return false;
  }
  return true;
}

}  // namespace zarvel::cli
