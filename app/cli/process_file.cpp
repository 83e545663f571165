#include "file_report.h"
#include "nc_pipeline.h"
#include "outcome_words.h"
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
  report.error = error.cause.empty() ? message : error.Describe();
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

}  // namespace

FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;

  BrowseRequest browse;
  browse.path = file;
  browse.tempPath = file + texts::kWorkingCopySuffix;
  browse.place = options.dryRun ? WorkingCopyPlace::kNone : WorkingCopyPlace::kPrivate;
  browse.wantLiftLines = options.json;
  BrowseOutcome browsed = BrowseNcProgram(fs, browse);
  const NcAnalysis& analysis = browsed.program.analysis;
  report.toolParam = analysis.toolParam;
  report.safeHeight = analysis.safeHeight;
  report.liftCount = analysis.liftCount;
  report.liftLines = std::move(browsed.liftLines);
  AddNotes(browsed.notes, report);
  if (browsed.status != BrowseStatus::kAnalysed) {
    Fail(BrowseFailureMessage(browsed.status), browsed.error, report);
    return report;
  }
  if (options.dryRun) return report;

  ConvertRequest convert;
  convert.program = browsed.program;
  convert.removeToolParam = !options.keepToolParam;
  convert.deleteWorkingCopy = !options.keepTemp;
  convert.markInPlace = true;
  const ConvertOutcome converted = ConvertNcProgram(fs, convert);
  AddNotes(converted.notes, report);
  report.converted = converted.status == ConvertStatus::kConverted;
  if (report.converted) report.messages.push_back(ConvertedMessage(file));
  if (!report.converted && converted.status != ConvertStatus::kNothingToConvert) {
    Fail(ConvertFailureMessage(converted.status), converted.error, report);
  } else if (!converted.keepError.cause.empty()) {
    report.error = converted.keepError.Describe();
  }
  return report;
}

}  // namespace zarvel::cli
