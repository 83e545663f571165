/*
 * Works out how much machine time the removed lifts save and words it for the text and JSON
 * reports. ResolveMachine settles the machine in the options; EstimateSaving fills in a report's
 * count and saving, which SavingText and SavingJson then read, so it has to run on the report
 * before them. BatchSaving sums the reports, and BatchText and BatchJson word the totals. The
 * estimated flag gates this path: a report without it yields no text, a JSON null and nothing in
 * the batch.
 */
#include "saving_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli_words.h"
#include "machine_profile_file.h"
#include "text_decode.h"

namespace zarvel::cli {
namespace {

// "12.5": one decimal, the C form whatever the locale.
std::string OneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// "6000", "1.5": a rate or an acceleration as short as it is exact enough.
std::string Value(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// "1 h 2 min 3 s", "1 min 12 s", "45 s", "0.4 s".
std::string Duration(double seconds) {
  // The limit is 9.95 and not 10 because one decimal would turn 9.97 into "10.0"; from the limit
  // up whole seconds are used, so 9.97 reads "10 s" while 9.94 still reads "9.9 s".
  if (seconds < 9.95) return WordsWith("%s s", {OneDecimal(seconds)});
  // Rounding happens once, before the split, so no part can show 60: 59.6 becomes 60 and reads "1
  // min", not "60 s".
  const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
  const std::uint64_t hours = whole / 3600;
  const std::uint64_t minutes = whole / 60 % 60;
  const std::uint64_t rest = whole % 60;
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  if (hours != 0) add(WordsWith("%s h", {std::to_string(hours)}));
  // Once there are hours, the minutes are written even when zero, while zero seconds are dropped:
  // 3605 reads "1 h 0 min 5 s" and 3600 reads "1 h 0 min".
  if (hours != 0 || minutes != 0) add(WordsWith("%s min", {std::to_string(minutes)}));
  if (rest != 0 || text.empty()) add(WordsWith("%s s", {std::to_string(rest)}));
  return text;
}

// "the default machine" or the file (and the name it gives).
std::string MachineName(const FileReport& report) {
  if (report.machineSource.empty()) return Words("the default machine");
  std::string name = EscapeInvalidUtf8(report.machineSource);
  if (!report.machine.name.empty()) name += " (" + report.machine.name + ")";
  return name;
}

std::string ProblemText(const ProfileLoad& load) {
  const std::string file = EscapeInvalidUtf8(load.path);
  const std::string line = std::to_string(load.problem.line);
  const std::string& key = load.problem.key;
  switch (load.problem.kind) {
    case ProfileProblem::Kind::kNoEquals:
      return WordsWith("machine profile %s, line %s: not \"key = value\"", {file, line});
    case ProfileProblem::Kind::kUnknownKey:
      return WordsWith(
          "machine profile %s, line %s: unknown key '%s' (name, rapid_z, rapid_xy, acceleration)",
          {file, line, key});
    case ProfileProblem::Kind::kRepeatedKey:
      return WordsWith("machine profile %s, line %s: '%s' is given twice", {file, line, key});
    case ProfileProblem::Kind::kBadNumber:
      return WordsWith("machine profile %s, line %s: %s takes a number above 0 and at most 1000000",
                       {file, line, key});
    // These kinds share the general message after the switch, which names the file but no line.
    case ProfileProblem::Kind::kNotText:
    case ProfileProblem::Kind::kTooLong:
    case ProfileProblem::Kind::kNone:
      break;
  }
  return WordsWith("machine profile %s: not a profile (a short UTF-8 text of key = value lines)",
                   {file});
}

}  // namespace

// Without an estimate it returns before touching liftsRemoved and saving, so readers must test
// estimated before using either.
void EstimateSaving(FileReport& report) {
  report.estimated = report.checked && !report.refused && report.analysed;
  if (!report.estimated) return;
  report.liftsRemoved =
      static_cast<std::uint64_t>(std::count(report.removed.begin(), report.removed.end(), true));
  const std::size_t plain = CountKinds(report.checks)[static_cast<std::size_t>(LiftRisk::kPlain)];
  // The flag handed on tells whether more lifts were removed than there are plain ones, so that
  // some of another risk must be among them: 5 removed with 3 plain gives true, 3 with 3 gives
  // false. With none removed, the saving is reset to a default one.
  report.saving = report.liftsRemoved == 0
                      ? LiftSaving()
                      : SavingOfRemoved(report.checks, report.liftsRemoved > plain);
}

bool ResolveMachine(FileSystem& fs, const std::string& userFile, CliOptions* options,
                    std::string* problem) {
  // The profile is built in a local and copied to the options only at the end, so a failed load
  // leaves *options as it was.
  MachineProfile machine;
  ProfileLoad load;
  if (!options->machineFile.empty()) {
    load = LoadMachineProfile(fs, options->machineFile, true, &machine);
  } else if (!userFile.empty()) {
    load = LoadMachineProfile(fs, userFile, false, &machine);
  }
  if (load.status == ProfileLoad::Status::kUnreadable) {
    *problem = WordsWith("machine profile %s: %s",
                         {EscapeInvalidUtf8(load.path), std::strerror(load.error.system)});
    return false;
  }
  if (load.status == ProfileLoad::Status::kMalformed) {
    *problem = ProblemText(load);
    return false;
  }
  // Zero or less counts as not given and keeps the value already there. These lines must follow
  // the load to win over it: a file's 6000 with 4000 in the options gives 4000.
  if (options->rapidZ > 0) machine.rapidZ = options->rapidZ;
  if (options->rapidXY > 0) machine.rapidXY = options->rapidXY;
  if (options->acceleration > 0) machine.acceleration = options->acceleration;
  options->machine = machine;
  // The path is kept only when a profile was really loaded. An empty source is what makes the
  // reports name the default machine or write null, even where options replaced some of its
  // values.
  options->machineSource = load.status == ProfileLoad::Status::kLoaded ? load.path : std::string();
  return true;
}

std::string SavingText(const FileReport& report) {
  // A program without lifts gets no lines here, though SavingJson still writes its object for it.
  if (!report.estimated || report.liftCount == 0) return {};
  const std::string count = std::to_string(report.liftsRemoved);
  const std::string travel = OneDecimal(report.saving.TravelMm());
  const std::string time = Duration(report.saving.Seconds());
  std::string text =
      "  " +
      (report.dryRun
           ? WordsWith("time it would save: about %s (lifts removed: %s, Z travel: %s mm)",
                       {time, count, travel})
           : WordsWith("time saved: about %s (lifts removed: %s, Z travel: %s mm)",
                       {time, count, travel})) +
      "\n";
  text += "    " +
          WordsWith("an estimate for %s (Z at %s mm/min, %s mm/s^2)",
                    {MachineName(report), Value(report.machine.rapidZ),
                     Value(report.machine.acceleration)}) +
          "\n";
  return text;
}

nlohmann::ordered_json SavingJson(const FileReport& report) {
  if (!report.estimated) return nullptr;
  nlohmann::ordered_json machine;
  machine["file"] = report.machineSource.empty()
                        ? nlohmann::json(nullptr)
                        : nlohmann::json(EscapeInvalidUtf8(report.machineSource));
  machine["name"] = report.machine.name;
  machine["rapid_z"] = report.machine.rapidZ;
  machine["rapid_xy"] = report.machine.rapidXY;
  machine["acceleration"] = report.machine.acceleration;
  nlohmann::ordered_json saving;
  saving["estimate"] = true;
  saving["lifts_removed"] = report.liftsRemoved;
  saving["z_travel_mm"] = static_cast<double>(report.saving.travelMicrometres) / 1000.0;
  // Rounds to whole milliseconds: 1.23456 becomes 1234.56, then 1235, and is written as 1.235.
  saving["seconds"] = std::round(report.saving.Seconds() * 1000.0) / 1000.0;
  saving["machine"] = machine;
  return saving;
}

void BatchSaving::Add(const FileReport& report) {
  if (!report.estimated) return;
  ++programs;
  liftsRemoved += report.liftsRemoved;
  saving += report.saving;
}

std::string BatchText(const BatchSaving& batch, bool dryRun) {
  const std::string programs = std::to_string(batch.programs);
  const std::string count = std::to_string(batch.liftsRemoved);
  const std::string travel = OneDecimal(batch.saving.TravelMm());
  const std::string time = Duration(batch.saving.Seconds());
  return (dryRun ? WordsWith("all %s programs: time it would save: about %s (lifts removed: %s, Z "
                             "travel: %s mm)",
                             {programs, time, count, travel})
                 : WordsWith("all %s programs: time saved: about %s (lifts removed: %s, Z "
                             "travel: %s mm)",
                             {programs, time, count, travel})) +
         "\n";
}

std::string BatchJson(const BatchSaving& batch, const CliOptions& options) {
  nlohmann::ordered_json json;
  nlohmann::ordered_json total;
  total["programs"] = batch.programs;
  total["lifts_removed"] = batch.liftsRemoved;
  total["z_travel_mm"] = static_cast<double>(batch.saving.travelMicrometres) / 1000.0;
  total["seconds"] = std::round(batch.saving.Seconds() * 1000.0) / 1000.0;
  total["estimate"] = true;
  total["machine_file"] = options.machineSource.empty()
                              ? nlohmann::json(nullptr)
                              : nlohmann::json(EscapeInvalidUtf8(options.machineSource));
  json["batch"] = total;
  // The indent of -1 keeps the object on one line. The replace handler puts a replacement
  // character where a string is not valid UTF-8; the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace zarvel::cli
