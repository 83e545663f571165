#include "cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <memory>

#ifndef ZARVEL_VERSION
#define ZARVEL_VERSION "2.0.0.1"
#endif

namespace zarvel::cli {
namespace {

constexpr char kDescription[] =
    "Removes the tool lifts (and the tool-parameter line) from each NC program,\n"
    "rewriting it in place. A program that fails is left exactly as it was.";

constexpr char kFooter[] =
    "Every conversion first reads each program as it runs once its lifts are\n"
    "gone (a lift's Z line becomes a comment, its G00 is gone) and sorts each\n"
    "lift by what removing it leaves the machine doing: plain when nothing\n"
    "happens below the height the program had there, else risky (target-lost,\n"
    "words-lost, incremental, cycle-active, comp-active, subprogram,\n"
    "tool-change, offset-change, stop-at-depth, rapid-at-depth, feed-across,\n"
    "arc-mode). --risky=keep (the default) removes the plain lifts and keeps\n"
    "the risky ones, naming each; --risky=remove removes every lift;\n"
    "--risky=refuse (or --refuse-risky) converts nothing in a program with a\n"
    "risky lift, names each on standard error and fails. --check writes\n"
    "nothing, with --keep-temp neither, and says what --risky would do.\n"
    "\n"
    "With --diff nothing is written to any file: for each FILE that converting\n"
    "would change, standard output gets a unified diff (as diff -u writes it,\n"
    "3 lines of context, the FILE's name and modification time in both header\n"
    "lines) that patch applies to a copy of FILE to give exactly what\n"
    "converting writes; the report of each FILE goes to standard error.\n"
    "\n"
    "File names are shown as they are; bytes of a name that are not UTF-8 are\n"
    "shown as \\xHH (in --json too, where the backslash is written \\\\).\n"
    "\n"
    "Exit status: 0 when every file was processed, 1 when any failed (or was\n"
    "refused by --risky=refuse) or the report could not be written, 2 for a\n"
    "usage error; 129, 130 or 143 when stopped by SIGHUP, SIGINT or SIGTERM\n"
    "(nothing of the run is left behind).";

constexpr char kBackup[] = "--backup";
constexpr char kDefaultSuffix[] = ".bak";
constexpr char kRisky[] = "--risky";

// Shows --backup, which the parser only ever sees with a value, as the user
// gives it: "--backup[=SUFFIX]".
class OptionalValueFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    if (option->get_name() == kBackup) return std::string(kBackup) + "[=SUFFIX]";
    if (option->get_name() == kRisky) return std::string(kRisky) + "=keep|remove|refuse";
    return CLI::Formatter::make_option_name(option, positional);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_name() == kBackup || option->get_name() == kRisky) return {};
    return CLI::Formatter::make_option_opts(option);
  }
};

// --backup takes a suffix only after "=": a bare --backup means ".bak", and
// the argument after it is a FILE, as GNU tools have it.
std::vector<std::string> BackupWithItsValue(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (arg == "--") optionsEnded = true;
    out.push_back(!optionsEnded && arg == kBackup ? std::string(kBackup) + "=" + kDefaultSuffix
                                                  : arg);
  }
  return out;
}

// A backup's suffix names a file beside the program: no folder in it.
std::string SuffixOnly(const std::string& suffix) {
  if (suffix.empty()) return "the backup suffix is empty";
  if (suffix.find_first_of("/\\") != std::string::npos) {
    return "the backup suffix names a folder: " + suffix;
  }
  return {};
}

void Describe(CLI::App& app, CliOptions* options) {
  app.footer(kFooter);
  app.formatter(std::make_shared<OptionalValueFormatter>());
  app.set_version_flag("--version", "zarvel-cli " ZARVEL_VERSION, "show the version");
  app.set_help_flag("--help", "show this text");
  app.add_flag("--keep-tool-param", options->keepToolParam,
               "leave the tool-parameter line in the program");
  CLI::Option* keepTemp =
      app.add_flag("--keep-temp", options->keepTemp, "keep the working copy, marked, as FILE.temp");
  app.add_flag("--dry-run", options->dryRun, "analyse only: read each FILE, write nothing at all");
  CLI::Option* check =
      app.add_flag("--check", options->check,
                   "sort each lift by what removing it leaves (see below); write nothing");
  CLI::Option* risky =
      app.add_option(kRisky, options->risky,
                     "what becomes of a lift whose removal is risky: keep (the default:\n"
                     "it stays, the plain ones go), remove (every lift goes), refuse\n"
                     "(a program with one is left untouched, and the run fails)")
          ->transform(CLI::CheckedTransformer(
              std::map<std::string, RiskyLifts>{{"keep", RiskyLifts::kKeep},
                                                {"remove", RiskyLifts::kRemove},
                                                {"refuse", RiskyLifts::kRefuse}},
              CLI::ignore_case));
  app.add_flag_callback(
         "--refuse-risky", [options] { options->risky = RiskyLifts::kRefuse; },
         "the same as --risky=refuse")
      ->excludes(risky);
  CLI::Option* json =
      app.add_flag("--json", options->json, "one JSON object per FILE on standard output");
  app.add_flag("--diff", options->diff,
               "write nothing: print what converting each FILE would change, as a\n"
               "unified diff on standard output, of the conversion --risky asks\n"
               "for (not with --json, --keep-temp or --check)")
      ->excludes(json)
      ->excludes(keepTemp)
      ->excludes(check);
  app.add_flag("--no-size-limit", options->noSizeLimit,
               "convert programs of any size (the dialog refuses 196,605,000 bytes\n"
               "and more); not with --keep-temp, whose working copy keeps the limit");
  app.add_option(kBackup, options->backupSuffix,
                 "keep each original as FILE.bak, or FILE+SUFFIX with --backup=SUFFIX\n"
                 "(the suffix only ever after \"=\"); a name that is taken is never\n"
                 "written over: FILE.bak.1, FILE.bak.2, ... are used instead. Made\n"
                 "without copying where the file system allows")
      ->check(SuffixOnly);
  app.add_option("FILE", options->files, "the NC programs, in order")->required();
}

}  // namespace

CliRequest ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                           std::ostream& out, std::ostream& err) {
  CLI::App app(kDescription, "zarvel-cli");
  Describe(app, options);
  // The parser takes its arguments last first.
  const std::vector<std::string> given = BackupWithItsValue(args);
  std::vector<std::string> reversed(given.rbegin(), given.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return CliRequest::kShownHelp;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return CliRequest::kShownHelp;
  } catch (const CLI::ParseError& error) {
    err << "zarvel-cli: " << error.what() << "\n"
        << "Run 'zarvel-cli --help' for the options.\n";
    return CliRequest::kUsageError;
  }
  return CliRequest::kRun;
}

}  // namespace zarvel::cli
