#include "cli_words.h"
#include "diff_pipeline.h"
#include "file_error_text.h"
#include "file_report.h"
#include "nc_pipeline.h"
#include "outcome_words.h"
#include "stream_pipeline.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"

namespace zarvel::cli {
namespace {

void AddNotes(const std::vector<Note>& notes, FileReport& report) {
  for (const Note& note : notes) report.messages.push_back(NoteText(note));
}

// The report of a failed command: its message, as the dialog says it, and
// the error line: the file and the cause where a file failed, else that
// message.
void Fail(const std::string& message, const FileError& error, FileReport& report) {
  if (!message.empty()) report.messages.push_back(message);
  report.error = error.Failed() ? DescribeFileError(error) : message;
}

std::string BrowseFailureMessage(BrowseStatus status) {
  switch (status) {
    case BrowseStatus::kSizeRefused:
      return texts::kFileTooLarge;
    case BrowseStatus::kChanged:
      return texts::kFileChanged;
    case BrowseStatus::kSizeUnreadable:
    case BrowseStatus::kOpenFailed:
      return texts::kOpenFailed;
    default:
      return {};  // a file error alone
  }
}

std::string ConvertFailureMessage(ConvertStatus status) {
  switch (status) {
    case ConvertStatus::kNoWorkingCopy:
      return texts::kCreateFailed;
    case ConvertStatus::kChanged:
      return texts::kFileChanged;
    default:
      return {};  // a file error alone
  }
}

// What the analysis found, for the report.
void TakeAnalysis(const NcAnalysis& analysis, std::vector<std::uint32_t> liftLines,
                  FileReport& report) {
  report.toolParam = analysis.toolParam;
  report.safeHeight = analysis.safeHeight;
  report.liftCount = analysis.liftCount;
  report.liftLines = std::move(liftLines);
}

std::string StreamFailureMessage(StreamStatus status) {
  switch (status) {
    case StreamStatus::kSizeRefused:
      return texts::kFileTooLarge;
    case StreamStatus::kSizeUnreadable:
      return texts::kOpenFailed;
    case StreamStatus::kChanged:
      return texts::kFileChanged;
    default:
      return {};  // a file error alone
  }
}

// The error line of a program refused for its risky lifts.
std::string RefusalText(const std::string& file, const std::vector<LiftCheck>& checks) {
  return WordsWith("%s: %s of %s lifts are risky to remove; not converted (--refuse-risky)",
                   {file, std::to_string(CountRisky(checks)), std::to_string(checks.size())});
}

StreamRequest RequestFor(const std::string& file, const CliOptions& options) {
  StreamRequest request;
  request.path = file;
  request.tempPath = file + kWorkingCopySuffix;
  request.removeToolParam = !options.keepToolParam;
  request.dryRun = options.dryRun || options.check;
  request.sizeGate = !options.noSizeLimit;
  request.wantLiftLines = options.json;
  request.backupSuffix = options.backupSuffix;
  request.wantChecks = options.check;
  request.refuseRisky = options.refuseRisky;
  return request;
}

// Read once and written beside the program as it is read: no working copy.
FileReport Stream(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;
  StreamOutcome outcome = StreamNcProgram(fs, RequestFor(file, options));
  report.backup = outcome.backup;
  TakeAnalysis(outcome.analysis, std::move(outcome.liftLines), report);
  if (options.check || options.refuseRisky) report.checks = std::move(outcome.checks);
  AddNotes(outcome.notes, report);
  switch (outcome.status) {
    case StreamStatus::kConverted:
      report.converted = true;
      report.messages.push_back(ConvertedMessage(file));
      break;
    case StreamStatus::kNothingToConvert:
    case StreamStatus::kAnalysed:
    case StreamStatus::kDiffed:
      break;
    case StreamStatus::kRefused:
      report.error = RefusalText(file, *report.checks);
      break;
    default:
      Fail(StreamFailureMessage(outcome.status), outcome.error, report);
  }
  return report;
}

// Browse and convert as the dialog has them, keeping the marked working copy.
FileReport BrowseAndConvert(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;

  BrowseRequest browse;
  browse.path = file;
  browse.tempPath = file + kWorkingCopySuffix;
  browse.workingCopy = WorkingCopy::kPrivateThenMarked;
  browse.wantLiftLines = options.json;
  BrowseOutcome browsed = BrowseNcProgram(fs, browse);
  TakeAnalysis(browsed.program.analysis, std::move(browsed.liftLines), report);
  AddNotes(browsed.notes, report);
  if (browsed.status != BrowseStatus::kAnalysed) {
    Fail(BrowseFailureMessage(browsed.status), browsed.error, report);
    return report;
  }

  ConvertRequest convert;
  convert.program = browsed.program;
  convert.removeToolParam = !options.keepToolParam;
  convert.workingCopy = WorkingCopy::kPrivateThenMarked;
  convert.backupSuffix = options.backupSuffix;
  const ConvertOutcome converted = ConvertNcProgram(fs, convert);
  report.backup = converted.backup;
  AddNotes(converted.notes, report);
  report.converted = converted.status == ConvertStatus::kConverted;
  if (report.converted) report.messages.push_back(ConvertedMessage(file));
  if (!report.converted && converted.status != ConvertStatus::kNothingToConvert) {
    Fail(ConvertFailureMessage(converted.status), converted.error, report);
  } else if (converted.keepError.Failed()) {
    report.error = DescribeFileError(converted.keepError);
  }
  return report;
}

}  // namespace

FileReport DiffFile(FileSystem& fs, const std::string& file, const CliOptions& options,
                    std::ostream& diff) {
  FileReport report;
  report.file = file;
  const WriteFn write = [&diff](const unsigned char* data, std::size_t size) {
    diff.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(diff);
  };
  StreamOutcome outcome = DiffNcProgram(fs, RequestFor(file, options), write);
  TakeAnalysis(outcome.analysis, {}, report);
  AddNotes(outcome.notes, report);
  if (outcome.status != StreamStatus::kDiffed &&
      outcome.status != StreamStatus::kNothingToConvert) {
    Fail(StreamFailureMessage(outcome.status), outcome.error, report);
  }
  return report;
}

FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  // What writes nothing goes the one-pass way, --keep-temp or not.
  if (options.keepTemp && !options.dryRun && !options.check) {
    return BrowseAndConvert(fs, file, options);
  }
  return Stream(fs, file, options);
}

}  // namespace zarvel::cli
