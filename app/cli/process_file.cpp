#include "cli_words.h"
#include "diff_pipeline.h"
#include "file_error_text.h"
#include "file_report.h"
#include "job_steps.h"
#include "lift_risk_words.h"
#include "nc_pipeline.h"
#include "outcome_words.h"
#include "stream_pipeline.h"
#include "working_copy_job.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"
#include "zero_lift_hint.h"

namespace zarvel::cli {
namespace {

void AddNotes(const std::vector<Note>& notes, FileReport& report) {
  for (const Note& note : notes) report.messages.push_back(NoteText(note));
}

// What this run put right after an earlier one was stopped midway.
void AddRecoveries(const std::vector<Recovery>& recoveries, FileReport& report) {
  for (const Recovery& recovery : recoveries) {
    report.recoveries.push_back(SayBoth([&recovery] { return DescribeRecovery(recovery); }));
  }
}

// The size gate refused the program: an empty one has nothing to convert,
// which is no failure; a larger one than the dialog takes fails, saying
// what lets it through.
void RefusedForSize(FileSystem& fs, FileReport& report) {
  std::uint64_t size = 0;
  FileError unused;
  if (fs.GetSize(report.file, &size, &unused) && size == 0) {
    const Said empty = SayBoth([] { return Words("the file is empty: nothing to convert"); });
    report.hint = empty.people;
    report.hintInEnglish = empty.english;
    return;
  }
  report.messages.push_back(texts::kFileTooLarge);
  const std::string bytes = std::to_string(size);
  SetError(report, SayBoth([&report, &bytes] {
             return WordsWith(
                 "%s: %s bytes, not below the limit of 196,605,000 bytes; --no-size-limit "
                 "(without --keep-temp) converts it",
                 {report.file, bytes});
           }));
}

// What came of a converted program's replace besides (`error`): an owner it
// could not keep, and what failed after it (marked afterCommit), as
// warnings of the converted program.
void WarnAfterCommit(const std::string& file, const FileError& error, FileReport& report) {
  if (error.ownerChanged) {
    report.warnings.push_back(
        WordsWith("%s is converted, and now belongs to you and your group: only the superuser may "
                  "give a file to another user or group",
                  {file}));
    report.messages.push_back(report.warnings.back());
  }
  if (!error.afterCommit) return;
  report.warnings.push_back(WordsWith("%s is converted, but a power loss soon could undo it: %s",
                                      {file, DescribeFileError(error)}));
  report.messages.push_back(report.warnings.back());
}

// The report of a failed command: its message, as the dialog says it, and
// the error line: the file and the cause where a file failed, else that
// message.
void Fail(FileSystem& fs, JobStatus status, const FileError& error, FileReport& report) {
  if (status == JobStatus::kSizeRefused) {
    RefusedForSize(fs, report);
    return;
  }
  const std::string message = FailureText(status);
  if (!message.empty()) report.messages.push_back(message);
  if (error.Failed()) {
    SetError(report, SayBoth([&error] { return DescribeFileError(error); }));
  } else {
    SetError(report, report.file + ": " + message);
  }
}

// What the analysis found, for the report.
// The analysis, when it is of the whole program: after a failure part way a
// report shows none rather than counts of a part.
void TakeAnalysis(bool complete, const NcAnalysis& analysis, std::vector<std::uint32_t> liftLines,
                  FileReport& report) {
  report.analysed = complete;
  if (!complete) return;
  report.toolParam = analysis.toolParam;
  report.safeHeight = analysis.safeHeight;
  report.liftCount = analysis.liftCount;
  report.liftLines = std::move(liftLines);
  report.looksConverted = analysis.looksConverted;
}

// The note on a program that looks converted already: `leftAsItIs`, that
// the conversion wrote nothing for it, and how to have it converted.
void NoteLooksConverted(bool leftAsItIs, FileReport& report) {
  if (!report.looksConverted) return;
  const Said said = SayBoth([leftAsItIs] {
    return leftAsItIs ? Words(
                            "looks converted already: a line begins with ', as a removed lift "
                            "leaves it; left as it is (--again converts it anyway)")
                      : Words(
                            "looks converted already: a line begins with ', as a removed lift "
                            "leaves it");
  });
  report.hint = said.people;
  report.hintInEnglish = said.english;
}

// The error line of a program refused for its risky lifts, and a line for
// each of them.
void Refuse(const std::string& file, FileReport& report) {
  report.refused = true;
  const std::size_t risky = CountRisky(report.checks);
  const std::string lifts = std::to_string(report.checks.size());
  SetError(report, SayBoth([&file, risky, &lifts] {
             return WordsForCount(
                 "%s: %s lift of %s is risky to remove; not converted (--risky=refuse)",
                 "%s: %s lifts of %s are risky to remove; not converted (--risky=refuse)", risky,
                 {file, std::to_string(risky), lifts});
           }));
  std::size_t ordinal = 0;
  for (const LiftCheck check : report.checks) {
    if (!IsPlain(check.kind)) {
      report.errorDetails.push_back(LiftLine(check, report.checks.DecisionOf(ordinal)));
    }
    ++ordinal;
  }
}

// The checks, and which lifts the conversion takes out: with `converting`
// (the program is, or would be, converted) every lift but the kept ones.
void TakeChecks(LiftChecks checks, const std::vector<std::uint32_t>& keptLifts, bool converting,
                FileReport& report) {
  report.checked = true;
  report.checks = std::move(checks);
  report.removed.assign(report.checks.size(), converting);
  for (std::uint32_t ordinal : keptLifts) {
    if (ordinal < report.removed.size()) report.removed[ordinal] = false;
  }
}

// What converting `file` means under the options, for a run and for a diff.
ConversionRequest ConversionFor(const std::string& file, const CliOptions& options) {
  ConversionRequest request;
  request.path = file;
  request.removeToolParam = !options.keepToolParam;
  request.form = options.form;
  request.sizeGate = !options.noSizeLimit;
  // --risky=remove says which risky lifts it took
  request.wantChecks = options.check || options.json || options.risky == RiskyLifts::kRemove;
  request.risky = options.risky;
  request.zMotion = options.machine.Z();
  request.again = options.again;
  return request;
}

StreamRequest RequestFor(const std::string& file, const CliOptions& options) {
  StreamRequest request;
  static_cast<ConversionRequest&>(request) = ConversionFor(file, options);
  request.tempPath = file + kWorkingCopySuffix;
  request.dryRun = options.dryRun || options.check;
  request.wantLiftLines = options.json;
  request.backupSuffix = options.backupSuffix;
  return request;
}

// The report's start: the file and how it is read.
FileReport StartReport(const std::string& file, const CliOptions& options) {
  FileReport report;
  report.file = file;
  report.risky = options.risky;
  report.dryRun = options.dryRun || options.check || options.diff;
  report.countKinds = options.check;
  report.machine = options.machine;
  report.machineSource = options.machineSource;
  return report;
}

// How a conversion ended, in the report's messages and its error line:
// the one place zarvel-cli says it. `wouldRefuse`: the check found a risky
// lift that --risky=refuse refuses.
void SayHowItEnded(FileSystem& fs, const StreamOutcome& outcome, bool wouldRefuse,
                   const CliOptions& options, FileReport& report) {
  const std::string& file = report.file;
  switch (outcome.status) {
    case JobStatus::kConverted:
      report.converted = true;
      report.shifts = std::move(outcome.shifts);
      report.messages.push_back(
          ConvertedMessage(file, static_cast<std::uint32_t>(outcome.keptLifts.size())));
      WarnAfterCommit(file, outcome.error, report);
      break;
    case JobStatus::kAnalysed:
      report.refused = wouldRefuse;
      break;
    case JobStatus::kNothingToConvert:
      if (report.looksConverted && !options.again) break;
      // Every lift was risky and stays: the program is as it was.
      if (!outcome.keptLifts.empty()) report.messages.push_back(texts::kAllLiftsKept);
      break;
    case JobStatus::kDiffed:
      break;
    case JobStatus::kRefused:
      Refuse(file, report);
      return;
    default:
      Fail(fs, outcome.status, outcome.error, report);
      return;
  }
  // --keep-temp: the program is converted, but its working copy is not kept.
  if (outcome.keepError.Failed()) report.error = DescribeFileError(outcome.keepError);
}

// The report of a conversion, of its dry run or of its check, from its
// outcome.
FileReport ReportConversion(FileSystem& fs, const StreamRequest& request, StreamOutcome outcome,
                            const CliOptions& options) {
  FileReport report = StartReport(request.path, options);
  AddRecoveries(outcome.recoveries, report);
  report.backup = outcome.backup;
  TakeAnalysis(outcome.analysed, outcome.analysis, std::move(outcome.liftLines), report);
  const bool wouldRefuse = options.risky == RiskyLifts::kRefuse && CountRisky(outcome.checks) != 0;
  const bool converting = outcome.status == JobStatus::kConverted ||
                          (outcome.status == JobStatus::kAnalysed && !wouldRefuse);
  if (WantsChecks(request)) {
    TakeChecks(std::move(outcome.checks), outcome.keptLifts, converting, report);
  }
  AddNotes(outcome.notes, report);
  NoteLooksConverted(
      !request.dryRun && !options.again && outcome.status == JobStatus::kNothingToConvert, report);
  SayHowItEnded(fs, outcome, wouldRefuse, options, report);
  return report;
}

// Read once and written beside the program as it is read, or, with
// --keep-temp, browsed and converted by the dialog's job; what writes
// nothing goes the one-pass way, --keep-temp or not.
FileReport ConvertFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  const StreamRequest request = RequestFor(file, options);
  StreamOutcome outcome = options.keepTemp && !request.dryRun
                              ? ConvertKeepingWorkingCopy(fs, request)
                              : StreamNcProgram(fs, request);
  return ReportConversion(fs, request, std::move(outcome), options);
}

// Why no lift was found, in words.
std::string HintWords(const ZeroLiftHint& hint) {
  switch (hint.kind) {
    case ZeroLiftHint::kNone:
      break;
    case ZeroLiftHint::kLoneLf:
      return Words(
          "no lift found: the lines end in LF alone, and a lift is G00Z<height> CR LF Z...");
    case ZeroLiftHint::kOtherHeight:
      return WordsWith(
          "no lift found: the first G00Z goes to %s but the lifts go to %s; a lift must go to the "
          "first G00Z's height",
          {hint.firstHeight, hint.liftHeight});
    case ZeroLiftHint::kG0Z:
      return Words(
          "no lift found: the program writes its lifts as G0Z...; a lift is written G00Z...");
    case ZeroLiftHint::kBlank:
      return Words(
          "no lift found: the program writes G00 Z with a blank; a lift is written G00Z...");
  }
  return {};
}

// Sets the report's hint when no lift was found but the program seems to
// have some: read again, as converting it changed no lift.
void TakeHint(FileSystem& fs, FileReport& report) {
  if (report.liftCount != 0 || report.error || !report.hint.empty()) return;
  FileError error;
  auto in = fs.OpenForReading(report.file, &error);
  if (!in) return;
  const ZeroLiftHint hint = FindZeroLiftHint(ReadFrom(*in, &error));
  const Said said = SayBoth([&hint] { return HintWords(hint); });
  report.hint = said.people;
  report.hintInEnglish = said.english;
}

}  // namespace

FileReport DiffFile(FileSystem& fs, const std::string& file, const CliOptions& options,
                    std::ostream& diff) {
  FileReport report = StartReport(file, options);
  const WriteFn write = [&diff](const unsigned char* data, std::size_t size) {
    diff.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(diff);
  };
  DiffRequest request;
  static_cast<ConversionRequest&>(request) = ConversionFor(file, options);
  StreamOutcome outcome = DiffNcProgram(fs, request, write);
  AddRecoveries(outcome.recoveries, report);
  TakeAnalysis(outcome.analysed, outcome.analysis, {}, report);
  if (WantsChecks(request)) {
    const bool converting =
        outcome.status == JobStatus::kDiffed || outcome.status == JobStatus::kNothingToConvert;
    TakeChecks(std::move(outcome.checks), outcome.keptLifts, converting, report);
  }
  AddNotes(outcome.notes, report);
  NoteLooksConverted(false, report);
  if (outcome.status == JobStatus::kRefused) {
    Refuse(file, report);
  } else if (outcome.status != JobStatus::kDiffed &&
             outcome.status != JobStatus::kNothingToConvert) {
    Fail(fs, outcome.status, outcome.error, report);
  }
  TakeHint(fs, report);
  return report;
}

FileReport ProcessFile(FileSystem& fs, const std::string& file, const CliOptions& options) {
  FileReport report = ConvertFile(fs, file, options);
  TakeHint(fs, report);
  EstimateSaving(report);
  return report;
}

}  // namespace zarvel::cli
