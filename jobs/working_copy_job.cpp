#include "working_copy_job.h"

#include <utility>

namespace zarvel {

BrowseOutcome WorkingCopyJob::Browse(const BrowseRequest& request, bool removeOnEnd) {
  m_browsed = {};
  BrowseOutcome outcome = BrowseNcProgram(m_fs, request);
  if (outcome.status != JobStatus::kAnalysed) return outcome;
  m_browsed = std::move(outcome.program);
  outcome.program = {};
  if (removeOnEnd) m_fs.ClaimUntilEnd(m_browsed.workingCopy, m_browsed.workingCopyVersion);
  return outcome;
}

void WorkingCopyJob::LetGo(bool remove) {
  if (!HasWorkingCopy()) return;
  if (m_browsed.privateCopy) {
    m_fs.Remove(m_browsed.workingCopy);
    return;
  }
  const bool removed =
      remove && m_fs.RemoveIfSame(m_browsed.workingCopy, m_browsed.workingCopyVersion);
  // Kept, or changed by another program: the user's.
  if (!removed) m_fs.Release(m_browsed.workingCopy);
}

void WorkingCopyJob::Discard(bool remove) {
  LetGo(remove);
  m_browsed = {};
}

ConvertOutcome WorkingCopyJob::Convert(ConvertRequest request) {
  request.program = m_browsed;
  ConvertOutcome outcome = ConvertNcProgram(m_fs, request);
  if (outcome.status == JobStatus::kFailed) return outcome;
  // A private working copy the convert put in place itself.
  if (!m_browsed.privateCopy) {
    // No convert will use it: it goes as on close, when the user asked.
    if (outcome.status == JobStatus::kChanged) {
      LetGo(request.workingCopy == WorkingCopy::kShownThenDeleted);
    }
    // Whatever the convert left at the working copy's name is the user's.
    if (HasWorkingCopy()) m_fs.Release(m_browsed.workingCopy);
  }
  m_browsed = {};
  return outcome;
}

namespace {

// What the browse of --keep-temp found, as the single pass says it.
void TakeBrowse(BrowseOutcome browsed, const WorkingCopyJob& job, StreamOutcome* result) {
  result->status = browsed.status;
  result->notes = std::move(browsed.notes);
  result->error = browsed.error;
  result->recoveries = std::move(browsed.recoveries);
  if (browsed.status != JobStatus::kAnalysed) return;
  result->analysed = true;
  result->analysis = job.Browsed().analysis;
  result->liftLines = std::move(browsed.liftLines);
  result->checks = job.Browsed().checks;
}

// What the convert of --keep-temp did, after what its browse found.
void TakeConvert(ConvertOutcome converted, StreamOutcome* result) {
  result->status = converted.status;
  result->notes.insert(result->notes.end(), converted.notes.begin(), converted.notes.end());
  result->error = converted.error;
  result->keepError = converted.keepError;
  result->backup = converted.backup;
  result->shifts = std::move(converted.shifts);
}

}  // namespace

StreamOutcome ConvertKeepingWorkingCopy(FileSystem& fs, const StreamRequest& request) {
  WorkingCopyJob job(fs);
  BrowseRequest browse;
  browse.path = request.path;
  browse.tempPath = request.tempPath;
  browse.workingCopy = WorkingCopy::kPrivateThenMarked;
  browse.wantLiftLines = request.wantLiftLines;
  browse.zMotion = request.zMotion;
  StreamOutcome result;
  TakeBrowse(job.Browse(browse, false), job, &result);
  if (result.status != JobStatus::kAnalysed) return result;
  // Where the dialog would ask the user, the request answers.
  if (result.analysis.looksConverted && !request.again) {
    job.Discard(true);
    result.status = JobStatus::kNothingToConvert;
    return result;
  }
  if (ApplyRiskyLifts(request, &result) == JobStatus::kRefused) {
    job.Discard(true);
    result.status = JobStatus::kRefused;
    return result;
  }
  ConvertRequest convert;
  convert.removeToolParam = request.removeToolParam;
  convert.form = request.form;
  convert.workingCopy = WorkingCopy::kPrivateThenMarked;
  convert.backupSuffix = request.backupSuffix;
  convert.keptLifts = result.keptLifts;
  // --risky=remove says where the risky lifts it took stood.
  if (request.risky == RiskyLifts::kRemove) convert.notedLifts = RiskyOrdinals(result.checks);
  TakeConvert(job.Convert(std::move(convert)), &result);
  return result;
}

}  // namespace zarvel
