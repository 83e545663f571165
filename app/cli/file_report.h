#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"
#include "file_system.h"
#include "lift_check.h"

namespace zarvel::cli {

// What zarvel-cli did with one FILE.
struct FileReport {
  std::string file;
  std::string toolParam;   // NC bytes as they stand
  std::string safeHeight;  // NC bytes as they stand
  std::uint32_t liftCount = 0;
  std::vector<std::uint32_t> liftLines;
  std::optional<std::vector<LiftCheck>> checks;  // with --check or --refuse-risky
  bool converted = false;
  std::string backup;  // where the original was kept (--backup)
  std::vector<std::string> messages;
  std::optional<std::string> error;
};

// A browse and then a convert of one program, as the dialog does them.
FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options);

// What converting one program would change, as a unified diff on `diff`;
// no file is written.
FileReport DiffFile(FileSystem& fs, const std::string& file, const CliOptions& options,
                    std::ostream& diff);

std::string ReportAsJson(const FileReport& report);
std::string ReportAsText(const FileReport& report);

}  // namespace zarvel::cli
