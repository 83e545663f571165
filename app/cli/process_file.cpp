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

bool Browse(FileSystem& fs, const CliOptions& options, FileReport& report, CollectingEvents& events,
            std::string* tempPath) {
  BrowseRequest request{report.file, report.file + texts::kWorkingCopySuffix, options.dryRun,
                        options.json};
  BrowseResult result = BrowseNcProgram(fs, request, events);
  *tempPath = result.tempPath;
  report.toolParam = result.analysis.toolParam;
  report.safeHeight = result.analysis.safeHeight;
  report.liftCount = result.analysis.liftCount;
  report.liftLines = std::move(result.liftLines);
  if (result.status == BrowseStatus::kAnalysed) return true;
  if (!report.error) {
    report.error = result.error.cause.empty() ? report.messages.back() : result.error.Describe();
  }
  return false;
}

}  // namespace

FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;
  CollectingEvents events(report);
  std::string tempPath;
  const bool analysed = Browse(fs, options, report, events, &tempPath);
  if (options.dryRun) {
    if (!tempPath.empty()) fs.Remove(tempPath);
    return report;
  }
  if (!analysed) return report;

  ConvertRequest request{file,
                         tempPath,
                         report.safeHeight,
                         std::to_string(report.liftCount),
                         !options.keepToolParam,
                         !options.keepTemp};
  ConvertStatus status = ConvertNcProgram(fs, request, events);
  report.converted = status == ConvertStatus::kConverted;
  if (status == ConvertStatus::kOpenFailed && !report.error) report.error = report.messages.back();
  return report;
}

}  // namespace zarvel::cli
