#pragma once

// The estimate of the machine time the removed lifts save, in zarvel-cli's
// report: the machine it is for, each program's saving and the batch's.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_options.h"
#include "file_report.h"
#include "file_system.h"

namespace zarvel::cli {

// Reads the machine of the estimates into options->machine: --machine=FILE,
// else `userFile` where it exists, else the defaults; then --rapid-z,
// --rapid-xy and --acceleration over it. False, with the problem worded,
// where the file cannot be read or is not a profile.
bool ResolveMachine(FileSystem& fs, const std::string& userFile, CliOptions* options,
                    std::string* problem);

// The lines of the text report: what the removed lifts save (or would),
// and that it is an estimate, for which machine. Empty without an estimate.
std::string SavingText(const FileReport& report);

// The "saving" of the JSON report; null without an estimate.
nlohmann::ordered_json SavingJson(const FileReport& report);

// What the programs of a run save together.
struct BatchSaving {
  std::uint64_t programs = 0;  // those with an estimate
  std::uint64_t liftsRemoved = 0;
  LiftSaving saving;

  void Add(const FileReport& report);
};

// The batch's line of the text report and its JSON line.
std::string BatchText(const BatchSaving& batch, bool dryRun);
std::string BatchJson(const BatchSaving& batch, const CliOptions& options);

}  // namespace zarvel::cli
