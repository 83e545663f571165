#include "diff_pipeline.h"

#include <memory>
#include <vector>

#include "diff_label.h"
#include "file_operations.h"
#include "job_steps.h"
#include "program_diff.h"
#include "stream_analyse.h"

namespace zarvel {
namespace {

// One reading of the program: the open file and how much was read from it.
struct OpenReading {
  std::unique_ptr<InputFile> file;
  std::uint64_t bytesRead = 0;
};

class Readings {
 public:
  Readings(FileSystem& fs, const std::string& path, const FileIdentity& version, FileError* error)
      : m_fs(fs), m_path(path), m_version(version), m_error(error) {}

  // Opens one more reading, which must find the version the labels name.
  ReadFn Open() {
    FileIdentity opened;
    auto in = OpenVersion(m_fs, m_path, &opened, m_error);
    if (!in) return ReadFn();
    if (opened != m_version) {
      FailChanged(m_error, m_path);
      return ReadFn();
    }
    m_readings.push_back(std::make_unique<OpenReading>(OpenReading{std::move(in), 0}));
    OpenReading* reading = m_readings.back().get();
    FileError* error = m_error;
    return [reading, error](unsigned char* buffer, std::size_t capacity, std::size_t* got) {
      if (!reading->file->Read(buffer, capacity, got, error)) return false;
      reading->bytesRead += *got;
      return true;
    };
  }

  // Every reading saw the version the labels name, and the first read it
  // whole; if not, the error says why (kChanged when it changed).
  bool AllOneVersion() {
    for (std::size_t i = 0; i < m_readings.size(); ++i) {
      OpenReading& reading = *m_readings[i];
      if (i == 0) {
        if (!ReadAsOneVersion(*reading.file, m_path, m_version, reading.bytesRead, m_error)) {
          return false;
        }
        continue;
      }
      FileIdentity now;
      if (!reading.file->Identify(&now, m_error)) return false;
      if (now != m_version) return FailChanged(m_error, m_path);
    }
    return true;
  }

 private:
  FileSystem& m_fs;
  const std::string& m_path;
  FileIdentity m_version;
  FileError* m_error;
  std::vector<std::unique_ptr<OpenReading>> m_readings;
};

// The check of the lifts, in a reading of its own before the diff's.
bool CheckLifts(const ReadFn& read, const AxisMotion& z, StreamOutcome* result) {
  if (!read) return false;
  StreamAnalyseOptions options;
  options.wantChecks = true;
  options.zMotion = z;
  StreamAnalysis analysis;
  if (!StreamAnalyse(read, options, &analysis)) return false;
  result->checks = std::move(analysis.checks);
  return true;
}

// The lifts checked in a reading of their own, before the diff; false when
// the job ends there (a failed read, or risky lifts refused), with
// result->status set.
bool CheckFirst(const DiffRequest& request, Readings& readings, StreamOutcome* result) {
  FileError& error = result->error;
  if (!CheckLifts(readings.Open(), request.zMotion, result)) {
    // A read that failed names its cause itself.
    if (!error.Failed()) readings.AllOneVersion();
    if (!error.Failed()) FailWith(&error, request.path, FileError::Code::kReadingsDiffer);
    result->status = FailureOf(error, JobStatus::kFailed);
    return false;
  }
  if (ApplyRiskyLifts(request, result) != JobStatus::kRefused) return true;
  result->status =
      readings.AllOneVersion() ? JobStatus::kRefused : FailureOf(error, JobStatus::kFailed);
  return false;
}

}  // namespace

StreamOutcome DiffNcProgram(FileSystem& fs, const DiffRequest& request, const WriteFn& write) {
  StreamOutcome result;
  if (!PassesSize(fs, request.path, request.sizeGate, &result.status, &result.error)) return result;
  FileError& error = result.error;
  result.status = JobStatus::kFailed;
  FileIdentity version;
  if (!fs.Identify(request.path, &version, &error)) return result;

  DiffOptions options;
  options.removeToolParam = request.removeToolParam;
  options.form = request.form;
  options.oldLabel = options.newLabel = DiffLabel(request.path, version.modified);
  Readings readings(fs, request.path, version, &error);
  if (WantsChecks(request)) {
    if (!CheckFirst(request, readings, &result)) return result;
    options.keptLifts = result.keptLifts;
  }
  ProgramDiff diff;
  const bool diffed = StreamDiff([&readings] { return readings.Open(); }, write, options, &diff);
  result.analysis = diff.analysis;
  // A reading that failed or found another version names the cause itself.
  if (!error.Failed()) readings.AllOneVersion();
  if (error.Failed()) {
    result.status = FailureOf(error, JobStatus::kFailed);
    return result;
  }
  if (!diffed) {
    FailWith(&error, request.path,
             diff.failure == StreamFailure::kWrite ? FileError::Code::kOutputFailed
                                                   : FileError::Code::kReadingsDiffer);
    return result;
  }
  result.analysed = true;
  result.notes = ConversionNotes(request, diff.analysis.liftCount != 0, diff.toolParamRemoved,
                                 diff.toolParamMisplaced);
  result.status = diff.Changed() ? JobStatus::kDiffed : JobStatus::kNothingToConvert;
  return result;
}

}  // namespace zarvel
