#include "stream_pipeline.h"

#include <optional>

#include "checked_convert.h"
#include "file_operations.h"
#include "job_steps.h"
#include "stream_analyse.h"
#include "stream_convert.h"

namespace zarvel {
namespace {

// Bytes of an unclosed tool-parameter comment held in memory at most; the
// rest is written and cut off again should the comment close.
constexpr std::size_t kHoldLimit = 4 << 20;
// Bytes of the default conversion that wait at most for a lift's check; past
// that, the run checks the rest only and converts again with the checks.
constexpr std::size_t kCheckWaitLimit = 4 << 20;

// A pass of its own before the conversion: a dry run, the lines of the lifts
// and their checks take one.
bool WantsAnalysisPass(const StreamRequest& request) {
  return request.dryRun || request.wantLiftLines || WantsChecks(request);
}

// The analysis alone, with the line and the check of each lift on request.
bool Analyse(FileSystem& fs, const StreamRequest& request, FileIdentity* version,
             StreamOutcome* result) {
  auto in = OpenVersion(fs, request.path, version, &result->error);
  if (!in) return false;
  StreamAnalyseOptions options;
  options.wantLiftLines = request.wantLiftLines;
  options.wantChecks = WantsChecks(request);
  options.zMotion = request.zMotion;
  StreamAnalysis analysis;
  if (!StreamAnalyse(ReadFrom(*in, &result->error), options, &analysis)) return false;
  result->analysis = analysis.analysis;
  result->liftLines = std::move(analysis.liftLines);
  result->checks = std::move(analysis.checks);
  result->analysed =
      ReadAsOneVersion(*in, request.path, *version, analysis.bytesRead, &result->error);
  return result->analysed;
}

struct Conversion {
  StreamConversion stream;
  bool unchanged = false;  // nothing was left out: nothing is to be written
  // Checked as it was read (the default conversion): each lift's check, and
  // whether the output was not the conversion (CheckedConversion::settled):
  // nothing was written, and it is converted again with the checks.
  LiftChecks checks;
  bool again = false;
};

// Nothing was left out, or the program looks converted already and the
// request does not ask for it again: what was written is thrown away.
bool LeftAsItIs(const StreamRequest& request, const StreamConversion& stream) {
  return !stream.Changed() || (stream.analysis.looksConverted && !request.again);
}

StreamConvertOptions ConvertOptions(OutputFile& out, const StreamRequest& request,
                                    FileError* error) {
  StreamConvertOptions options;
  options.removeToolParam = request.removeToolParam;
  options.form = request.form;
  options.holdLimit = kHoldLimit;
  options.truncate = [&out, error](std::uint64_t size) { return out.Truncate(size, error); };
  return options;
}

// Streams the program into `out`; false, with the error, when it failed or
// when nothing changed (conversion->unchanged).
bool ConvertInto(InputFile& in, OutputFile& out, const StreamRequest& request,
                 const StreamOutcome& checked, const FileIdentity& version, Conversion* conversion,
                 FileError* error) {
  StreamConvertOptions options = ConvertOptions(out, request, error);
  options.keptLifts = checked.keptLifts;
  // --risky=remove says where the risky lifts it took stood.
  if (request.risky == RiskyLifts::kRemove) options.notedLifts = RiskyOrdinals(checked.checks);
  if (!StreamConvert(ReadFrom(in, error), WriteTo(out, error), options, &conversion->stream)) {
    return false;
  }
  if (!ReadAsOneVersion(in, request.path, version, conversion->stream.bytesRead, error)) {
    return false;
  }
  conversion->unchanged = LeftAsItIs(request, conversion->stream);
  return !conversion->unchanged;
}

// The default conversion read once: the lifts are checked as the program
// streams into `out`, and the risky ones stay. False, with the error, when it
// failed, when nothing changed, or when it must be converted again
// (conversion->again).
bool CheckedConvertInto(InputFile& in, OutputFile& out, const StreamRequest& request,
                        const FileIdentity& version, Conversion* conversion, FileError* error) {
  const StreamConvertOptions options = ConvertOptions(out, request, error);
  CheckedConversion checked;
  const bool ok = CheckedConvert(ReadFrom(in, error), WriteTo(out, error), options, kCheckWaitLimit,
                                 &checked, request.zMotion);
  conversion->stream = checked.stream;
  if (!ok) return false;
  if (!ReadAsOneVersion(in, request.path, version, conversion->stream.bytesRead, error)) {
    return false;
  }
  conversion->checks = std::move(checked.checks);
  conversion->again = !checked.settled;
  conversion->unchanged = !conversion->again && LeftAsItIs(request, conversion->stream);
  return !conversion->again && !conversion->unchanged;
}

// Puts right what ended runs left beside the program (their fresh files,
// an original whose copy-back was stopped) before the program is read, so
// that a check and the conversion read the program as it is restored.
void RecoverFirst(FileSystem& fs, const StreamRequest& request, StreamOutcome* result) {
  std::string realPath;
  FileError error;
  if (!fs.ResolveLinks(request.path, &realPath, &error)) return;
  for (const std::string& base : {realPath, request.tempPath}) {
    for (Recovery& recovery : fs.RemoveLeftovers(base)) {
      result->recoveries.push_back(std::move(recovery));
    }
  }
}

// How a conversion reads the program: with the lifts to keep known before
// (result->keptLifts), or checking the lifts as it reads (CheckedConvertInto).
enum class Reading { kKeptLiftsKnown, kCheckedAsRead };

// Opens the program to be replaced by its conversion, as one version
// (*version, whose own file is *realPath); null where it may not be, with
// the status in *failure. `analysed`: the version an analysis pass read
// first, if one did.
std::unique_ptr<InputFile> OpenToReplace(FileSystem& fs, const StreamRequest& request,
                                         const FileIdentity* analysed, std::string* realPath,
                                         FileIdentity* version, JobStatus* failure,
                                         FileError* error) {
  *failure = JobStatus::kFailed;
  if (!PrepareNames(fs, request.path, {}, realPath, error)) return nullptr;
  // Checked before the program is opened for reading: on Windows that
  // open admits no writer, the check's own open included.
  if (!fs.Identify(request.path, version, error)) return nullptr;
  // A run that analysed first must convert what it analysed.
  if (analysed && *analysed != *version) {
    FailChanged(error, request.path);
    *failure = JobStatus::kChanged;
    return nullptr;
  }
  if (!fs.CheckReplaceable(*realPath, *version, error)) {
    *failure = FailureOf(*error, JobStatus::kFailed);
    return nullptr;
  }
  FileIdentity opened;
  auto in = OpenVersion(fs, request.path, &opened, error);
  if (in && opened != *version) {
    FailChanged(error, request.path);
    *failure = JobStatus::kChanged;
    in.reset();
  }
  return in;
}

// What the conversion of `version` read and found, into `result`: the
// analysis where no pass read it first, and once the whole program was
// read, what it lacked and, checked as it was read, the checks.
void TakeReading(const StreamRequest& request, Reading reading, bool analysedFirst,
                 const FileIdentity& version, Conversion& conversion, StreamOutcome* result) {
  const StreamConversion& stream = conversion.stream;
  if (!analysedFirst) result->analysis = stream.analysis;
  const bool readWhole = stream.failure == StreamFailure::kNone && stream.bytesRead == version.size;
  result->analysed = result->analysed || readWhole;
  if (!readWhole) return;
  if (reading == Reading::kCheckedAsRead) {
    result->checks = std::move(conversion.checks);
    result->keptLifts = RiskyOrdinals(result->checks);
    if (request.wantLiftLines) result->liftLines = LiftLinesOf(result->checks);
  }
  // Nothing was written where it is converted again.
  if (!conversion.again) {
    result->notes = ConversionNotes(request, stream.analysis.liftCount != 0,
                                    stream.toolParamRemoved, stream.toolParamMisplaced);
  }
}

// Converts the program and puts it in its place. `analysed`: the version an
// analysis pass read first, if one did. Checked as it reads, the checks and
// the kept lifts go to `result`; where it must be converted again with them,
// nothing is written and *again is the version read.
JobStatus Convert(FileSystem& fs, const StreamRequest& request, const FileIdentity* analysed,
                  Reading reading, StreamOutcome* result,
                  std::optional<FileIdentity>* again = nullptr) {
  FileError& error = result->error;
  std::string realPath;
  FileIdentity version;
  JobStatus failure = JobStatus::kFailed;
  auto in = OpenToReplace(fs, request, analysed, &realPath, &version, &failure, &error);
  if (!in) return failure;
  Conversion conversion;
  const FileProducer produce = [&](OutputFile& out, FileError* e) {
    const bool converted = reading == Reading::kCheckedAsRead
                               ? CheckedConvertInto(*in, out, request, version, &conversion, e)
                               : ConvertInto(*in, out, request, *result, version, &conversion, e);
    in.reset();  // read in full; the replace holds the program itself
    return converted;
  };
  const LastCheck stillTheProgram = [&](FileError* e) {
    FileIdentity now;
    return (fs.Identify(request.path, &now, e) && now == version) || FailChanged(e, request.path);
  };
  KeepOriginal keep;
  keep.suffix = request.backupSuffix;
  const bool written =
      WriteFileAtomically(fs, realPath, version, produce, stillTheProgram, &error, &keep);
  result->backup = keep.keptAs;
  TakeReading(request, reading, analysed != nullptr, version, conversion, result);
  if (conversion.again) {  // nothing was written: convert again, with the checks
    error = FileError{};
    *again = version;
    return JobStatus::kAnalysed;
  }
  if (written) {
    result->shifts = std::move(conversion.stream.shifts);
    return JobStatus::kConverted;
  }
  if (conversion.unchanged) {
    error = FileError{};
    return JobStatus::kNothingToConvert;
  }
  return FailureOf(error, JobStatus::kFailed);
}

// A default conversion that failed before it had read the whole program (one
// that cannot be replaced, a write that failed): the program is read for the
// report, as a check before the conversion would have read it. When that
// read fails too, its failure is the one reported, as it would have come
// first.
void ReportUnread(FileSystem& fs, const StreamRequest& request, StreamOutcome* result) {
  StreamOutcome analysis;
  FileIdentity version;
  if (!Analyse(fs, request, &version, &analysis)) {
    result->error = analysis.error;
    result->status = FailureOf(analysis.error, JobStatus::kFailed);
    return;
  }
  result->analysis = analysis.analysis;
  result->analysed = analysis.analysed;
  result->checks = std::move(analysis.checks);
  result->liftLines = std::move(analysis.liftLines);
  result->keptLifts = RiskyOrdinals(result->checks);
}

}  // namespace

std::unique_ptr<InputFile> OpenVersion(FileSystem& fs, const std::string& path,
                                       FileIdentity* version, FileError* error) {
  auto in = fs.OpenForReading(path, error);
  if (in && !in->Identify(version, error)) in.reset();
  return in;
}

bool WantsChecks(const ConversionRequest& request) {
  return request.wantChecks || request.risky != RiskyLifts::kRemove;
}

JobStatus ApplyRiskyLifts(const ConversionRequest& request, StreamOutcome* outcome) {
  outcome->keptLifts.clear();
  if (request.risky == RiskyLifts::kRemove) return JobStatus::kAnalysed;
  if (request.risky == RiskyLifts::kRefuse) {
    return CountRisky(outcome->checks) != 0 ? JobStatus::kRefused : JobStatus::kAnalysed;
  }
  outcome->keptLifts = RiskyOrdinals(outcome->checks);
  return JobStatus::kAnalysed;
}

std::vector<Note> ConversionNotes(const ConversionRequest& request, bool liftsFound,
                                  bool toolParamRemoved, bool toolParamMisplaced) {
  return MissingNotes(liftsFound, request.removeToolParam, toolParamRemoved, toolParamMisplaced);
}

StreamOutcome StreamNcProgram(FileSystem& fs, const StreamRequest& request) {
  StreamOutcome result;
  if (!request.dryRun) RecoverFirst(fs, request, &result);
  if (!PassesSize(fs, request.path, request.sizeGate, &result.status, &result.error)) return result;
  if (request.risky == RiskyLifts::kKeep && !request.dryRun) {  // checked as it is read
    std::optional<FileIdentity> again;
    result.status = Convert(fs, request, nullptr, Reading::kCheckedAsRead, &result, &again);
    if (again) {
      result.status = Convert(fs, request, &*again, Reading::kKeptLiftsKnown, &result);
    } else if (!result.analysed &&
               (result.status == JobStatus::kFailed || result.status == JobStatus::kChanged)) {
      ReportUnread(fs, request, &result);
    }
    return result;
  }
  if (!WantsAnalysisPass(request)) {
    result.status = Convert(fs, request, nullptr, Reading::kKeptLiftsKnown, &result);
    return result;
  }
  FileIdentity version;
  if (!Analyse(fs, request, &version, &result)) {
    result.status = FailureOf(result.error, JobStatus::kFailed);
    return result;
  }
  const JobStatus risky = ApplyRiskyLifts(request, &result);
  if (request.dryRun) {  // a refusal is only said, by the report
    result.status = JobStatus::kAnalysed;
    return result;
  }
  if (risky == JobStatus::kRefused) {
    result.status = JobStatus::kRefused;
    return result;
  }
  result.status = Convert(fs, request, &version, Reading::kKeptLiftsKnown, &result);
  return result;
}

}  // namespace zarvel
