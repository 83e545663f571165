#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"
#include "cli_words.h"
#include "file_system.h"
#include "lift_checks.h"
#include "stream_compactor.h"

namespace zarvel::cli {

// What zarvel-cli did with one FILE.
struct FileReport {
  std::string file;
  bool analysed = false;   // the analysis below is of the whole program
  std::string toolParam;   // NC bytes as they stand
  std::string safeHeight;  // NC bytes as they stand
  std::uint32_t liftCount = 0;
  std::vector<std::uint32_t> liftLines;
  // A line begins with an apostrophe, as a removed lift leaves it.
  bool looksConverted = false;
  // One per lift when the lifts were checked, and whether the conversion
  // removed it (or, writing nothing, would remove it).
  LiftChecks checks;
  std::vector<bool> removed;
  // Where the kept lifts, and with --risky=remove the risky lifts that went,
  // stand in the program as written, ascending by ordinal; empty when
  // nothing was written.
  std::vector<LiftShift> shifts;
  bool checked = false;
  // The estimate of what the removed lifts save, where the lifts were
  // checked (EstimateSaving): how many, their Z travel and time, and the
  // machine it is for.
  bool estimated = false;
  std::uint64_t liftsRemoved = 0;
  LiftSaving saving;
  MachineProfile machine;
  std::string machineSource;  // the profile's file; empty: the defaults
  RiskyLifts risky = RiskyLifts::kKeep;
  bool dryRun = false;      // nothing is written: the report says what would be
  bool countKinds = false;  // --check: the text report counts every kind
  bool refused = false;     // --risky=refuse and a lift is risky
  // Why no lift was found where the program seems to have some, that the
  // file is empty, or that it looks converted already; empty else. --json has it in English.
  std::string hint;
  std::string hintInEnglish;
  bool converted = false;
  std::string backup;
  std::string picture;  // where the toolpath's picture was written (--picture)  // where the
                        // original was kept (--backup)
  // What this run put right after an earlier one was stopped midway.
  std::vector<Said> recoveries;
  std::vector<std::string> messages;  // the dialog's, the same in every language
  // The file and the cause, for standard error; --json has it in English.
  std::optional<std::string> error;
  // What failed after the program was converted: said, never a failure.
  std::vector<std::string> warnings;
  std::string errorInEnglish;
  // Lines after the error, each about the same FILE.
  std::vector<std::string> errorDetails;
};

// Sets the error line, in the user's words and in English.
inline void SetError(FileReport& report, Said said) {
  report.error = std::move(said.people);
  report.errorInEnglish = std::move(said.english);
}

// A browse and then a convert of one program, as the dialog does them.
FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options);

// What converting one program would change, as a unified diff on `diff`;
// no file is written.
FileReport DiffFile(FileSystem& fs, const std::string& file, const CliOptions& options,
                    std::ostream& diff);

// Fills the estimate of `report` from its checks and which lifts went.
void EstimateSaving(FileReport& report);

// "line 4: feed-across (the tool feeds across lower than the program had it)",
// with `shift` its lines as the program is written.
std::string LiftLine(const LiftCheck& check, const LiftDecision* why = nullptr,
                     const LiftShift* shift = nullptr);

// Where lift `ordinal` stands in the program as written, or nullptr.
const LiftShift* ShiftOf(const FileReport& report, std::uint32_t ordinal);

std::string ReportAsJson(const FileReport& report);
std::string ReportAsText(const FileReport& report);

}  // namespace zarvel::cli
