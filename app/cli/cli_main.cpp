#include "cli_main.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cli_options.h"
#include "cli_words.h"
#include "file_report.h"
#include "file_system.h"
#include "picture_output.h"
#include "saving_report.h"
#include "text_decode.h"

namespace zarvel::cli {
namespace {

// The files a run has taken, by what they are: a file reached again by
// another name (a second hard link, a symbolic link, ./a.nc beside a.nc) is
// converted once.
class TakenFiles {
 public:
  // The name under which this run took the file `file` names already;
  // empty when it did not.
  std::string TakenAs(FileSystem& fs, const std::string& file) const {
    FileIdentity identity;
    if (!fs.Identify(file, &identity, nullptr)) return {};
    for (const auto& [taken, name] : m_taken) {
      if (IsSameFile(taken, identity)) return name;
    }
    return {};
  }
  // Notes the file `file` names, before and after the run took it (a
  // replace gives the program a new file).
  void Note(FileSystem& fs, const std::string& file, const FileIdentity* before) {
    if (before) m_taken.emplace_back(*before, file);
    FileIdentity after;
    if (fs.Identify(file, &after, nullptr)) m_taken.emplace_back(after, file);
  }

 private:
  std::vector<std::pair<FileIdentity, std::string>> m_taken;
};

// The report of one FILE: left as it is where this run took it already by
// another name, else diffed (onto `out`) or converted, with its picture.
// `writes`: the run writes the programs it takes.
FileReport RunOnFile(FileSystem& fs, const std::string& file, const CliOptions& options,
                     bool writes, TakenFiles& taken, std::ostream& out) {
  const std::string takenAs = writes ? taken.TakenAs(fs, file) : std::string();
  if (!takenAs.empty()) {
    FileReport report;
    report.file = file;
    report.messages.push_back(
        WordsWith("%s: the same file as %s, which this run has already taken; left as it is",
                  {file, takenAs}));
    return report;
  }
  // With --diff the diff has standard output, and the report goes aside.
  if (options.diff) return DiffFile(fs, file, options, out);
  FileIdentity before;
  const bool known = writes && fs.Identify(file, &before, nullptr);
  // The picture is of the program as it was, with what became of its lifts.
  PictureReading picture;
  if (!options.picture.empty()) picture = ReadForPicture(fs, file, options);
  FileReport report = ProcessFile(fs, file, options);
  if (!options.picture.empty()) WritePicture(fs, options, picture, report);
  if (writes) taken.Note(fs, file, known ? &before : nullptr);
  return report;
}

// The lines on standard error about one FILE: its warnings, its error and
// the lines after it. True when it has an error.
bool WriteErrorLines(const std::string& file, const FileReport& report, std::ostream& err) {
  for (const std::string& warning : report.warnings) {
    err << "zarvel-cli: " << EscapeInvalidUtf8(warning) << "\n";
  }
  if (!report.error) return false;
  // Every line on stderr names the program it is about.
  const bool named = report.error->compare(0, file.size(), file) == 0;
  err << "zarvel-cli: " << (named ? "" : EscapeInvalidUtf8(file) + ": ")
      << EscapeInvalidUtf8(*report.error) << "\n";
  for (const std::string& detail : report.errorDetails) {
    err << "zarvel-cli: " << EscapeInvalidUtf8(file) << ": " << detail << "\n";
  }
  return true;
}

// Runs on every FILE in turn, each report written as it is done, and the
// batch's saving after the last; the exit status.
int RunOnFiles(FileSystem& fs, const CliOptions& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  std::string reportError;
  // What writes nothing may look at a file as often as it is named.
  const bool writes = !options.diff && !options.dryRun && !options.check;
  TakenFiles taken;
  BatchSaving batch;
  for (const std::string& file : options.files) {
    const FileReport report = RunOnFile(fs, file, options, writes, taken, out);
    (options.diff ? err : out) << (options.json ? ReportAsJson(report) : ReportAsText(report));
    batch.Add(report);
    out.flush();
    if (!out && reportError.empty()) reportError = std::strerror(errno);
    if (WriteErrorLines(file, report, err)) status = 1;
    // --check and --dry-run fail where a conversion would be refused.
    if (report.refused) status = 1;
  }
  // What the programs save together, after the last one's report.
  if (options.files.size() > 1 && batch.programs != 0 && !options.diff) {
    out << (options.json ? BatchJson(batch, options)
                         : BatchText(batch, options.dryRun || options.check));
    out.flush();
    if (!out && reportError.empty()) reportError = std::strerror(errno);
  }
  // A report that did not reach its reader is a failure of its own.
  if (!reportError.empty()) {
    err << "zarvel-cli: "
        << (options.diff ? WordsWith("the diff could not be written: %s", {reportError})
                         : WordsWith("the report could not be written: %s", {reportError}))
        << "\n";
    status = 1;
  }
  return status;
}

}  // namespace

int RunCli(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, const std::function<void()>& outputAsBytes,
           const std::string& userMachineFile) {
  CliOptions options;
  switch (ParseCliOptions(args, &options, out, err)) {
    case CliRequest::kShownHelp:
      return out.flush() ? 0 : 1;
    case CliRequest::kUsageError:
      return 2;
    case CliRequest::kRun:
      break;
  }
  std::string problem;
  if (!ResolveMachine(fs, userMachineFile, &options, &problem)) {
    err << "zarvel-cli: " << problem << "\n";
    return 2;
  }
  // A diff is bytes: CR LF lines must reach it as they are.
  if (options.diff && outputAsBytes) outputAsBytes();
  return RunOnFiles(fs, options, out, err);
}

}  // namespace zarvel::cli
