/*
 * Turns the argument list into a filled CliOptions, or into the text that answers --help or
 * --version, or into a usage error. ParseCliOptions walks the arguments once, in order, and hands
 * each one that starts with a dash to TakeOption or TakeShortOption; the rest become file names.
 * These helpers report failure by returning a message, and an empty string means the argument was
 * accepted. Rules that concern one value are checked as it is read, while rules between options
 * wait for Conflict, after the last argument. The tables near the top drive both the parsing and
 * the help, so a new option has to be entered in each table that concerns it.
 */
#include "cli_options.h"

#include <cctype>

#include <algorithm>
#include <string_view>

#include "cli_words.h"
#include "file_system.h"
#include "working_copy_name.h"

#ifndef ZARVEL_VERSION
// Used only when the build does not define the version. A definition from the build has to be a
// string literal too, since VersionText joins it to its neighbours by literal concatenation.
#define ZARVEL_VERSION "2.0.0.1"
#endif

namespace zarvel::cli {
namespace {

constexpr char kProgram[] = "zarvel-cli";
constexpr char kDefaultBackupSuffix[] = ".bak";

// A flag of the command line and the option it sets.
struct Flag {
  const char* name;
  bool CliOptions::*option;
};

// Options without a value that only switch a bool on. TakeOption sets the member through the
// pointer, so a new switch needs a row here and its name in kLongOptions, but no branch of its
// own.
constexpr Flag kFlags[] = {
    {"--keep-tool-param", &CliOptions::keepToolParam},
    {"--keep-temp", &CliOptions::keepTemp},
    {"--again", &CliOptions::again},
    {"--dry-run", &CliOptions::dryRun},
    {"--check", &CliOptions::check},
    {"--json", &CliOptions::json},
    {"--no-size-limit", &CliOptions::noSizeLimit},
    {"--diff", &CliOptions::diff},
};

// An option that takes a rate or an acceleration.
struct ValueOption {
  const char* name;
  double CliOptions::*option;
};

// TakeOption parses the value straight into the member the row points to. The members start at 0,
// which stands for not given, and the accepted range excludes 0, so the two cannot be confused.
constexpr ValueOption kValueOptions[] = {
    {"--rapid-z", &CliOptions::rapidZ},
    {"--rapid-xy", &CliOptions::rapidXY},
    {"--acceleration", &CliOptions::acceleration},
};

// One line of --help: an option and what it does (lines after the first
// of `what` are indented under it), or a group's heading (no option).
struct HelpLine {
  // A null pointer here is what makes the row a heading; HelpText then prints a blank line and
  // `what` alone, without the option column.
  const char* option;
  const char* what;
};

// The options' placeholders (FILE, SUFFIX, WAY) are words of the help too.
constexpr HelpLine kHelpLines[] = {
    {nullptr, N_("Look before writing:")},
    {"--check", N_("sort each lift by what removing it leaves, and say what\n"
                   "--risky would do; write nothing")},
    {"--diff", N_("print what converting would change, as a unified diff;\n"
                  "write nothing (the report goes to standard error)")},
    {"--dry-run", N_("read each FILE and report what it holds; write nothing")},
    {nullptr, N_("Convert safely:")},
    {N_("--backup[=SUFFIX]"), N_("keep each original as FILE.bak (or FILE+SUFFIX); a name\n"
                                 "that is taken is never written over: FILE.bak.1, ...")},
    {N_("--risky=WAY"), N_("what becomes of a lift whose removal is risky: keep\n"
                           "(the default: it stays, the plain ones go), remove\n"
                           "(every lift goes), refuse (a program with one is left\n"
                           "untouched, and the run fails)")},
    {"--refuse-risky", N_("the same as --risky=refuse")},
    {"--again", N_("convert also a program that looks converted already (a\n"
                   "line begins with '); without it such a program is left")},
    {nullptr, N_("What is removed and kept:")},
    {N_("--form=FORM"), N_("how a removed lift shows: apostrophe (the default, as\n"
                           "the dialog writes it), delete (its two lines go),\n"
                           "paren or semicolon (its Z line as a comment of that\n"
                           "form); which controllers read which: man zarvel-cli")},
    {"--keep-tool-param", N_("leave the tool-parameter line in the program")},
    {"--keep-temp", N_("work as the dialog does and keep its working copy,\n"
                       "marked, as FILE.temp")},
    {"--no-size-limit", N_("convert programs of any size (the dialog refuses\n"
                           "196,605,000 bytes and more)")},
    {nullptr, N_("Estimate of the time saved:")},
    {N_("--machine=FILE"), N_("the machine profile to estimate for (default: machine.conf\n"
                              "in the user's configuration folder, else a small\n"
                              "mould/engraving machine)")},
    {N_("--rapid-z=RATE"), N_("rapid rate of Z, mm/min")},
    {N_("--rapid-xy=RATE"), N_("rapid rate of X and Y, mm/min")},
    {N_("--acceleration=A"), N_("acceleration of the axes, mm/s^2")},
    {N_("--picture=FILE"), N_("draw the toolpath, removed and kept lifts as FILE (.png\n"
                              "or .svg), also with --check")},
    {nullptr, N_("Output and information:")},
    {"--json", N_("one JSON object per FILE on standard output")},
    {"-h, --help", N_("show this help and exit")},
    {"-V, --version", N_("show the version and exit")},
    {"--", N_("take every argument after it as a FILE, also one that\n"
              "starts with a dash")},
};

// Counts the two leading spaces HelpText puts before an option. "  --backup[=SUFFIX]" takes 19
// columns, which leaves 3 for padding.
constexpr std::size_t kOptionColumn = 22;  // longer than every option

// The columns `text` takes on a terminal: two for a CJK character or a
// full-width sign (three bytes of UTF-8 from U+3000 on), one for the rest.
std::size_t ColumnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of the form 10xxxxxx never start a character, so skipping them counts each character
    // once, at its lead byte.
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    // U+3000 is encoded E3 80 80, so the lead byte alone tells the width. "A" followed by one such
    // character is four bytes but 1 + 2 = 3 columns.
    columns += byte >= 0xE3 && byte <= 0xEF ? 2 : 1;
  }
  return columns;
}

// Writes `text` with a line end after each of its lines, the last included, so `text` itself
// should not end in one: that would add a line of blanks.
void AppendIndented(std::string& out, std::string_view text, std::size_t indent) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    // The first line follows the option on the same row, where the caller has already padded up to
    // the column.
    if (start > 0) out.append(indent, ' ');
    // On the last line `end` is npos, and the huge count that results is cut by substr to what is
    // left of the text.
    out.append(text.substr(start, end - start));
    out += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

std::string HelpText() {
  std::string out = WordsWith("Usage: %s [OPTION]... FILE...\n", {kProgram});
  out += Words(
      "Remove the tool lifts (and the tool-parameter line) from each NC program\n"
      "and rewrite it in place. A program that fails is left exactly as it was.\n");
  for (const HelpLine& line : kHelpLines) {
    if (line.option == nullptr) {
      out += '\n';
      out += Words(line.what);
      out += '\n';
      continue;
    }
    // Both cells go through Words here and not in the table, so the padding below is measured on
    // the text that is really printed.
    const std::string option = std::string("  ") + Words(line.option);
    out += option;
    // The min keeps the unsigned subtraction from wrapping and leaves at least one space. "
    // --check" is 9 columns and gets 13 spaces; an option of 21 columns or more gets exactly one.
    out.append(kOptionColumn - std::min(kOptionColumn - 1, ColumnsOf(option)), ' ');
    AppendIndented(out, Words(line.what), kOptionColumn);
  }
  out += '\n';
  out += Words(
      "--diff does not go with --json, --keep-temp or --check; --refuse-risky\n"
      "does not go with another --risky.\n");
  out += '\n';
  out += Words(
      "Example: convert part.nc only when every lift is plain, keeping\n"
      "the original as part.nc.bak:\n");
  out += "  zarvel-cli --risky=refuse --backup part.nc\n\n";
  out += Words(
      "Exit status: 0 every FILE processed, 1 a FILE failed or was refused\n"
      "(or, with --check or --dry-run, would be), 2 a usage error; 129, 130,\n"
      "143 stopped by SIGHUP, SIGINT, SIGTERM.\n");
  out += Words("Full documentation: man zarvel-cli\n");
  return out;
}

std::string VersionText() {
  std::string out = std::string(kProgram) + " (Zarvel) " ZARVEL_VERSION "\n";
  out += Words("Copyright (C) 2026 Zarvel developers\n");
  out += Words(
      "License MIT: <https://opensource.org/licenses/MIT>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n");
  return out;
}

// A backup's suffix names a file beside the program: no folder in it.
std::string SuffixProblem(const std::string& suffix) {
  // Reached by "--backup=" with nothing after it; a bare "--backup" has been given the default
  // suffix before this check. An empty suffix would make the backup's name the program's own.
  if (suffix.empty()) return Words("the backup suffix is empty");
  // Both separators are refused on every platform, so a command line is judged alike wherever it
  // runs.
  if (suffix.find_first_of("/\\") != std::string::npos) {
    return WordsWith("the backup suffix names a folder: %s", {suffix});
  }
  // Never a name zarvel-cli writes itself beside a program: the working
  // copy of --keep-temp and the fresh files.
  const std::string freshBesideCopy = std::string(kWorkingCopySuffix) + kFreshSuffix;
  // The working copy's suffix is refused only as a whole, the fresh ones also as the start of a
  // longer suffix: rfind with position 0 can match only at the start.
  if (suffix == kWorkingCopySuffix || suffix.rfind(kFreshSuffix, 0) == 0 ||
      suffix.rfind(freshBesideCopy, 0) == 0) {
    return WordsWith("the backup suffix names files zarvel-cli makes itself: %s", {suffix});
  }
  return {};
}

// A picture is a PNG or an SVG file, named by its extension.
std::string PictureProblem(const std::string& picture) {
  if (picture.empty()) return WordsWith("%s takes a FILE", {"--picture"});
  // SVG is accepted before the build is considered, as it is available with or without
  // ZARVEL_CAIRO.
  if (PictureIsSvg(picture)) return {};
  const std::size_t dot = picture.rfind('.');
  // Taken from the last dot and lowered, so "part.v2.PNG" gives ".png". A name without a dot gives
  // an empty extension and is refused below.
  std::string extension = dot == std::string::npos ? std::string() : picture.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".png") {
    return WordsWith("--picture makes a .png or a .svg file, not '%s'", {picture});
  }
#ifndef ZARVEL_CAIRO
  // Only a .png name gets this far, so the user learns that the format is known but not in this
  // build, instead of being told that the extension is wrong.
  return Words("--picture makes .svg files in this build; name one ending in .svg");
#else
  return {};
#endif
}

// The options that may not be given together: the first with any other.
std::string Conflict(const CliOptions& options) {
  // Runs on the finished options, so the order on the command line does not matter. The order of
  // the tests decides which pair is named: --check --json --diff is reported as --diff with
  // --json.
  const auto clash = [](const char* first, const char* second) {
    return WordsWith("%s cannot be combined with %s", {first, second});
  };
  if (options.diff) {
    if (options.json) return clash("--diff", "--json");
    if (options.keepTemp) return clash("--diff", "--keep-temp");
    if (options.check) return clash("--diff", "--check");
  }
  // The working copy keeps the size limit.
  if (options.noSizeLimit && options.keepTemp) return clash("--no-size-limit", "--keep-temp");
  if (!options.picture.empty()) {
    if (options.diff) return clash("--picture", "--diff");
    if (options.files.size() > 1) return Words("--picture draws one FILE; name only one");
    for (const std::string& file : options.files) {
      if (file == options.picture) return Words("--picture would write over the FILE itself");
    }
  }
  return {};
}

// --risky=WAY and --refuse-risky (the same as --risky=refuse): one way,
// given once; `given` is the argument as the user wrote it.
std::string TakeRisky(std::string_view way, const std::string& given, CliOptions* options) {
  static constexpr struct {
    const char* name;
    RiskyLifts way;
  } kWays[] = {{"keep", RiskyLifts::kKeep},
               {"remove", RiskyLifts::kRemove},
               {"refuse", RiskyLifts::kRefuse}};
  for (const auto& known : kWays) {
    if (way != known.name) continue;
    // riskyGivenAs tells a chosen way from the default, so --risky=remove does not clash with the
    // initial kKeep. Giving the same way twice is accepted, as in --risky=refuse --refuse-risky,
    // while --risky=keep --refuse-risky is refused with both spellings in the message.
    if (!options->riskyGivenAs.empty() && options->risky != known.way) {
      return WordsWith("%s cannot be combined with %s", {options->riskyGivenAs, given});
    }
    options->risky = known.way;
    options->riskyGivenAs = given;
    return {};
  }
  // Covers a bare "--risky" as well as "--risky=", since both arrive with an empty way.
  if (way.empty()) return Words("--risky needs a WAY: --risky=keep, remove or refuse");
  return WordsWith("--risky takes keep, remove or refuse, not '%s'", {std::string(way)});
}

// Every long option; a name may be shortened to any start that is one
// option's alone.
constexpr const char* kLongOptions[] = {
    "--check",        "--diff",         "--dry-run",         "--backup",    "--risky",
    "--refuse-risky", "--form",         "--keep-tool-param", "--keep-temp", "--no-size-limit",
    "--json",         "--help",         "--version",         "--machine",   "--rapid-z",
    "--rapid-xy",     "--acceleration", "--picture",         "--again",
};

// The option `name` stands for, whole or shortened; empty, with the problem
// in *problem, when it stands for none or for several.
std::string FullName(const std::string& name, std::string* problem) {
  std::string found;
  std::string candidates;
  for (const char* option : kLongOptions) {
    // A whole name wins at once, whatever candidates were collected before it, so an option that
    // is also the start of a longer one would still be reachable.
    if (name == option) return name;
    // A name of just "--", as in "--=x", would be the start of every option; it is left to end as
    // unrecognised instead of listing them all.
    if (name.size() <= 2 || std::string_view(option).substr(0, name.size()) != name) continue;
    found = option;
    candidates += std::string(candidates.empty() ? "" : " ") + "'" + option + "'";
  }
  // Option names hold no space, so a space in `candidates` means at least two matches. "--dr"
  // gives only --dry-run, while "--rapid" gives '--rapid-z' '--rapid-xy' and is ambiguous.
  if (found.empty()) {
    *problem = WordsWith("unrecognised option '%s'", {name});
  } else if (candidates.find(' ') != std::string::npos) {
    *problem = WordsWith("option '%s' is ambiguous; possibilities: %s", {name, candidates});
    // `found` holds the last match by now; clearing it is what tells the caller that the name
    // failed.
    found.clear();
  }
  return found;
}

// --form=FORM: how a removed lift shows.
std::string TakeForm(std::string_view form, CliOptions* options) {
  static constexpr struct {
    const char* name;
    LiftForm form;
  } kForms[] = {{"apostrophe", LiftForm::kApostrophe},
                {"delete", LiftForm::kDelete},
                {"paren", LiftForm::kParen},
                {"semicolon", LiftForm::kSemicolon}};
  for (const auto& known : kForms) {
    if (form != known.name) continue;
    options->form = known.form;
    return {};
  }
  return WordsWith("--form takes apostrophe, delete, paren or semicolon, not '%s'",
                   {std::string(form)});
}

// Reads one option (an argument that starts with "--") into *options, or
// into *answer the text --help or --version asks for; returns the problem.
std::string TakeOption(std::string_view arg, CliOptions* options, std::string* answer) {
  // Splits at the first "=", so a value may itself contain one: "--machine=a=b" names the file
  // "a=b". Without one, substr takes the whole argument as the name.
  const std::size_t equals = arg.find('=');
  std::string problem;
  // From here on `name` is the full spelling, so the comparisons below need not know about
  // shortened names, and messages show the full one.
  const std::string name = FullName(std::string(arg.substr(0, equals)), &problem);
  if (name.empty()) return problem;
  const bool hasValue = equals != std::string_view::npos;
  const std::string value = hasValue ? std::string(arg.substr(equals + 1)) : std::string();
  if (name == "--backup") {
    // hasValue, not an empty value, chooses the default: "--backup" means ".bak", while
    // "--backup=" is an empty suffix and is refused.
    options->backupSuffix = hasValue ? value : kDefaultBackupSuffix;
    return SuffixProblem(options->backupSuffix);
  }
  if (name == "--risky") return TakeRisky(value, "--risky=" + value, options);
  if (name == "--form") return TakeForm(value, options);
  if (name == "--picture") {
    options->picture = value;
    return PictureProblem(value);
  }
  if (name == "--machine") {
    if (value.empty()) return WordsWith("%s takes a FILE", {name});
    options->machineFile = value;
    return {};
  }
  for (const ValueOption& known : kValueOptions) {
    if (name == known.name && !ParseProfileValue(value, &(options->*known.option))) {
      return WordsWith("%s takes a number above 0 and at most 1000000, not '%s'", {name, value});
    }
    // Leaves before the test that refuses values. When the same option is given again, the later
    // number replaces the earlier.
    if (name == known.name) return {};
  }
  // Every option that takes a value has returned by now, so a new one must be handled above this
  // line. Even "--json=" is refused, as the sign alone counts as a value.
  if (hasValue) return WordsWith("option '%s' takes no value", {name});
  if (name == "--refuse-risky") return TakeRisky("refuse", name, options);
  for (const Flag& known : kFlags) {
    // A name that is in kLongOptions but matches nothing from here on would be accepted without
    // effect.
    if (name == known.name) options->*(known.option) = true;
  }
  if (name == "--help") *answer = HelpText();
  if (name == "--version") *answer = VersionText();
  return {};
}

// Reads an argument that starts with one dash: -h, -V, or "-" alone, which
// would be standard input or output and is refused.
std::string TakeShortOption(const std::string& arg, std::string* answer) {
  // Compared as whole arguments, so short options cannot be joined: "-hV" is unrecognised.
  if (arg == "-h") *answer = HelpText();
  if (arg == "-V") *answer = VersionText();
  if (!answer->empty()) return {};
  if (arg == "-") {
    return Words(
        "'-' (standard input or output) is not taken: programs are rewritten in place; name "
        "the FILE (./- for a file called -)");
  }
  return WordsWith("unrecognised option '%s'", {arg});
}

// Gives callers the result to return along with the message, so that every usage error ends with
// the same hint.
CliRequest UsageError(const std::string& problem, std::ostream& err) {
  err << kProgram << ": " << problem << "\n"
      << WordsWith("Run '%s --help' for the options.\n", {kProgram});
  return CliRequest::kUsageError;
}

}  // namespace

bool PictureIsSvg(const std::string& picture) {
  // Without this test size() - 4 would wrap round and substr would throw.
  if (picture.size() < 4) return false;
  std::string extension = picture.substr(picture.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of a non-ASCII name can be where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".svg";
}

// Options and files may be mixed in any order until "--". On a usage error or an answered --help,
// *options may already be partly filled, so it is meant for use only after kRun.
CliRequest ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                           std::ostream& out, std::ostream& err) {
  bool filesOnly = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (!filesOnly && arg == "--") {
      filesOnly = true;
    } else if (filesOnly || arg.empty() || arg[0] != '-') {
      files.push_back(arg);  // after "--", "-" too is a name
    } else {
      std::string answer;
      const std::string problem = arg.size() > 2 && arg[1] == '-'
                                      ? TakeOption(arg, options, &answer)
                                      : TakeShortOption(arg, &answer);
      if (!problem.empty()) return UsageError(problem, err);
      // The first --help or --version ends the parse: what follows it is not looked at, and
      // neither conflicts nor a missing FILE matter. A bad option before it is still an error.
      if (!answer.empty()) {
        out << answer;
        return CliRequest::kShownHelp;
      }
    }
  }
  // Must come before Conflict, which counts the files and compares them with the picture's name.
  options->files = std::move(files);
  if (const std::string conflict = Conflict(*options); !conflict.empty()) {
    return UsageError(conflict, err);
  }
  if (options->files.empty()) return UsageError(Words("no FILE given"), err);
  return CliRequest::kRun;
}

}  // namespace zarvel::cli
