#include "cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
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
    "--check and --refuse-risky read each program as it runs once its lifts\n"
    "are gone (a lift's Z line becomes a comment, its G00 is gone), with its\n"
    "modes and the tool's height, and call a lift plain only when, until the\n"
    "next move along Z alone, nothing happens below the height the program had\n"
    "there. The other kinds: target-lost, words-lost, incremental,\n"
    "cycle-active, comp-active, subprogram, tool-change, offset-change,\n"
    "stop-at-depth, rapid-at-depth, feed-across, arc-mode (see the README).\n"
    "--check writes nothing, with --keep-temp neither. --refuse-risky\n"
    "cannot be combined with --keep-temp, --dry-run or --check.\n"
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
    "refused by --refuse-risky) or the report could not be written, 2 for a\n"
    "usage error; 129, 130 or 143 when stopped by SIGHUP, SIGINT or SIGTERM\n"
    "(nothing of the run is left behind).";

// Shows a flag that may take a value, "--backup{.bak}" to the parser, as
// "--backup[=SUFFIX]".
class OptionalValueFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    const std::size_t brace = name.find('{');
    if (brace != std::string::npos) name = name.substr(0, brace) + "[=SUFFIX]";
    return name;
  }
};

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
  CLI::Option* dryRun = app.add_flag("--dry-run", options->dryRun,
                                     "analyse only: read each FILE, write nothing at all");
  CLI::Option* check =
      app.add_flag("--check", options->check,
                   "sort each lift by what removing it leaves (see below); write nothing");
  CLI::Option* refuseRisky =
      app.add_flag("--refuse-risky", options->refuseRisky,
                   "check first; convert only a program whose lifts are all plain,\n"
                   "else leave it untouched and fail")
          ->excludes(check)
          ->excludes(dryRun)
          ->excludes(keepTemp);
  CLI::Option* json =
      app.add_flag("--json", options->json, "one JSON object per FILE on standard output");
  app.add_flag("--diff", options->diff,
               "write nothing: print what converting each FILE would change, as a\n"
               "unified diff on standard output (not with --json, --keep-temp,\n"
               "--check or --refuse-risky)")
      ->excludes(json)
      ->excludes(keepTemp)
      ->excludes(refuseRisky)
      ->excludes(check);
  app.add_flag("--no-size-limit", options->noSizeLimit,
               "convert programs of any size (the dialog refuses 196,605,000 bytes\n"
               "and more); not with --keep-temp, whose working copy keeps the limit");
  app.add_flag("--backup{.bak}", options->backupSuffix,
               "keep each original as FILE.bak, or FILE+SUFFIX with --backup=SUFFIX;\n"
               "a name that is taken is never written over: FILE.bak.1, FILE.bak.2, ...\n"
               "are used instead. Made without copying where the file system allows")
      ->expected(0, 1)
      ->check(SuffixOnly);
  app.add_option("FILE", options->files, "the NC programs, in order")->required();
}

}  // namespace

CliRequest ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                           std::ostream& out, std::ostream& err) {
  CLI::App app(kDescription, "zarvel-cli");
  Describe(app, options);
  // The parser takes its arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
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
