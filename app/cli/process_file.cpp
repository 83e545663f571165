#include "file_report.h"
#include "nc_pipeline.h"
#include "zarvel_texts.h"

namespace zarvel::cli {
namespace {

// Keeps every message in order and the last file error.
class CollectingEvents final : public PipelineEvents {
 public:
  explicit CollectingEvents(FileReport& report) : m_report(report) {}
  void Message(std::string_view text) override { m_report.messages.emplace_back(text); }
  void SizeNotice(std::string_view text, std::string_view /*caption*/) override {
    m_report.messages.emplace_back(text);
  }
  void FileException(const FileError& error) override { m_report.error = error.Describe(); }

 private:
  FileReport& m_report;
};

// The error of a failed command: the file and the cause where a file
// failed, else the last message the command gave.
void NoteFailure(const FileError& error, FileReport& report) {
  if (report.error) return;
  report.error = error.cause.empty() ? report.messages.back() : error.Describe();
}

}  // namespace

FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;
  CollectingEvents events(report);
  const std::string tempPath = file + texts::kWorkingCopySuffix;

  BrowseRequest browse;
  browse.path = file;
  browse.tempPath = tempPath;
  browse.place = options.dryRun ? WorkingCopyPlace::kNone : WorkingCopyPlace::kPrivate;
  browse.wantLiftLines = options.json;
  BrowseResult browsed = BrowseNcProgram(fs, browse, events);
  report.toolParam = browsed.analysis.toolParam;
  report.safeHeight = browsed.analysis.safeHeight;
  report.liftCount = browsed.analysis.liftCount;
  report.liftLines = std::move(browsed.liftLines);
  if (browsed.status != BrowseStatus::kAnalysed) {
    NoteFailure(browsed.error, report);
    return report;
  }
  if (options.dryRun) return report;

  ConvertRequest convert;
  convert.path = file;
  convert.tempPath = tempPath;
  convert.files = browsed.files;
  convert.safeHeight = report.safeHeight;
  convert.liftCount = std::to_string(report.liftCount);
  convert.removeToolParam = !options.keepToolParam;
  convert.deleteWorkingCopy = !options.keepTemp;
  convert.markInPlace = true;
  const ConvertResult converted = ConvertNcProgram(fs, convert, events);
  report.converted = converted.status == ConvertStatus::kConverted;
  if (!report.converted && converted.status != ConvertStatus::kNothingToConvert) {
    NoteFailure(converted.error, report);
  }
  return report;
}

}  // namespace zarvel::cli
