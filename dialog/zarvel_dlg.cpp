/*
 * Drives the dialog: user actions become calls on the job, and their outcomes are shown through
 * the view. A browse discards the former working copy, sets both paths and fills the fields from
 * the job's analysis; a convert needs those paths and a working copy. The members hold the
 * program's values and the view their shown form, so the two are emptied together. The machine
 * profile has to be set before a browse, because its Z motion goes into the checks made then.
 */
#include "zarvel_dlg.h"

#include "file_error_text.h"
#include "lift_risk_words.h"
#include "nc_pipeline.h"
#include "outcome_words.h"
#include "picture_job.h"
#include "picture_layout.h"
#include "resource.h"
#include "risky_lifts.h"
#include "saving_words.h"
#include "text_decode.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"

namespace zarvel {

CZarvelDlg::CZarvelDlg(IZarvelView& view, FileSystem& fs) : m_view(view), m_fs(fs), m_job(fs) {}

void CZarvelDlg::OnInitDialog() {
  m_view.SetChecked(IDC_DELETE_TEMP, true);
  m_view.SetChecked(IDC_DELETE_TOOL, true);
}

// Empties only what is shown; the members keep their values, so a caller that drops the program
// has to clear those as well.
void CZarvelDlg::EmptyFieldTexts() {
  for (int id : {IDC_PATH, IDC_TEMP_PATH, IDC_TOOL_PARAM, IDC_SAFE_HEIGHT, IDC_LIFT_COUNT}) {
    m_view.SetFieldText(id, "");
  }
}

void CZarvelDlg::ResetFields() {
  EmptyFieldTexts();
  m_strToolParam.clear();
  m_strPath.clear();
  m_strLiftCount.clear();
  m_strSafeHeight.clear();
  m_strTempPath.clear();
}

void CZarvelDlg::ShowAnalysis() {
  m_view.SetFieldText(IDC_TOOL_PARAM, NcTextToUtf8(m_strToolParam));
  m_view.SetFieldText(IDC_SAFE_HEIGHT, NcTextToUtf8(m_strSafeHeight));
  m_view.SetFieldText(IDC_LIFT_COUNT, m_strLiftCount);
}

void CZarvelDlg::OnBnClickedBrowse() {
  std::string chosen;
  if (!m_view.ChooseFile(texts::kFilterDescription, texts::kFilterPattern, &chosen)) return;
  BrowseFile(chosen);
}

// The tick as it stands at closing goes to the job, even if it was changed since the browse.
void CZarvelDlg::OnClose() {
  m_job.Discard(m_view.IsChecked(IDC_DELETE_TEMP));
  ResetFields();
}

void CZarvelDlg::ShowNotes(const std::vector<Note>& notes) {
  for (const Note& note : notes) {
    if (note.kind == Note::kSizeLimit) {
      m_view.ShowSizeNotice(SizeNoticeText(note.limitMb), texts::kSizeNoticeCaption);
    } else {
      m_view.ShowMessage(NoteText(note));
    }
  }
}

void CZarvelDlg::SetMachineProfile(const MachineProfile& profile, const ProfileLoad& load) {
  m_profile = profile;
  m_profileLoad = load;
}

void CZarvelDlg::OnViewToolpath() {
  // A path alone is not enough: after a copy that failed, the path stays set though there may be
  // no working copy.
  if (m_strPath.empty() || !m_job.HasWorkingCopy()) {
    m_view.ShowMessage(texts::kPictureNoProgram);
    return;
  }
  Toolpath toolpath;
  FileError error;
  // Reads the chosen program again rather than the working copy, so it can fail here even after a
  // good browse.
  if (!ReadToolpath(m_fs, m_strPath, RiskyLifts::kKeep, &toolpath, &error)) {
    m_view.ReportFileException(error);
    return;
  }
  PictureWords words;
  words.fromAbove = texts::kPictureFromAbove;
  words.heights = texts::kPictureHeights;
  words.removed = texts::kPictureRemoved;
  words.kept = texts::kPictureKept;
  words.line = texts::kPictureLine;
  m_view.ShowToolpath(LayoutPicture(toolpath, m_strPath, words),
                      std::string(texts::kPictureCaption) + " - " + m_strPath);
}

void CZarvelDlg::ReadUserMachineProfile() {
  MachineProfile profile;
  const ProfileLoad load = LoadUserMachineProfile(m_fs, &profile);
  SetMachineProfile(profile, load);
}

void CZarvelDlg::BrowseFile(const std::string& chosen) {
  // The former working copy is let go of first, while the job still stands for the former program.
  m_job.Discard(m_view.IsChecked(IDC_DELETE_TEMP));
  ResetFields();
  m_strPath = chosen;
  m_strTempPath = m_strPath + kWorkingCopySuffix;

  BrowseRequest request{m_strPath, m_strTempPath};
  request.zMotion = m_profile.Z();
  // To be removed on close: should the program be ended without notice
  // first (killed, or by Wine's SIGTERM), the next run removes it.
  const BrowseOutcome outcome = m_job.Browse(request, m_view.IsChecked(IDC_DELETE_TEMP));
  for (const Recovery& recovery : outcome.recoveries) m_view.ShowMessage(RecoveryText(recovery));
  // A file whose size could not be read or was refused is never shown as chosen; its paths are
  // dropped again below.
  const bool passedGate =
      outcome.status != JobStatus::kSizeUnreadable && outcome.status != JobStatus::kSizeRefused;
  if (passedGate) {
    m_view.SetFieldText(IDC_PATH, m_strPath);
    m_view.SetFieldText(IDC_TEMP_PATH, m_strTempPath);
  }
  ShowNotes(outcome.notes);
  if (outcome.status != JobStatus::kAnalysed) {
    ReportFailure(outcome.status, outcome.error);
    // Three ways out. A size failure drops the paths. A failure with a status of its own, or a
    // file in use, resets everything. Any other kFailed keeps the paths, so a convert without a
    // working copy then says the copy could not be made instead of asking for a file.
    if (outcome.status == JobStatus::kSizeUnreadable || outcome.status == JobStatus::kSizeRefused) {
      // The analysis members are still empty from the reset at the start, so only the paths need
      // clearing.
      m_strPath.clear();
      m_strTempPath.clear();
      EmptyFieldTexts();
    } else if (outcome.status != JobStatus::kFailed ||
               outcome.error.code == FileError::Code::kInUse) {
      ResetFields();  // a program another program holds gives nothing to convert
    }                 // another copy that failed: both paths stay set and shown, the analysis empty
    return;
  }
  const NcAnalysis& analysis = m_job.Browsed().analysis;
  m_strToolParam = analysis.toolParam;
  m_strSafeHeight = analysis.safeHeight;
  m_strLiftCount = std::to_string(analysis.liftCount);
  ShowAnalysis();
  // Only a remark: the program stays browsed and can still be converted.
  if (analysis.looksConverted) m_view.ShowMessage(texts::kLooksConverted);
}

// A status without words of its own gives an empty text; the file error then tells what happened.
void CZarvelDlg::ReportFailure(JobStatus status, const FileError& error) {
  const std::string text = FailureText(status);
  if (text.empty()) {
    m_view.ReportFileException(error);
  } else {
    m_view.ShowMessage(text);
  }
}

// False only when the user cancels. On true, an empty list means that no lift is kept, which
// covers both a program without risky lifts and the answer to remove them all. The list is written
// only for kKeepRisky, so it must come in empty.
bool CZarvelDlg::ChooseKeptLifts(std::vector<std::uint32_t>* keptLifts) {
  const LiftChecks& checks = m_job.Browsed().checks;
  if (CountRisky(checks) == 0) return true;
  switch (m_view.AskAboutRiskyLifts(RiskyLiftsQuestion(checks))) {
    case Answer::kKeepRisky:
      *keptLifts = RiskyOrdinals(checks);
      return true;
    case Answer::kRemoveAll:
      return true;
    case Answer::kCancel:
      break;
  }
  return false;
}

void CZarvelDlg::OnBnClickedConvert() {
  // Also met after a finished convert, since that empties the paths: a second click asks for a
  // file.
  if (m_strPath.empty() || m_strTempPath.empty()) {
    ResetFields();
    m_view.ShowMessage(texts::kChooseFile);
    return;
  }
  if (!m_job.HasWorkingCopy()) {
    m_view.ShowMessage(texts::kCreateFailed);
    ResetFields();
    return;
  }
  ConvertRequest request;
  request.removeToolParam = m_view.IsChecked(IDC_DELETE_TOOL);
  request.workingCopy = m_view.IsChecked(IDC_DELETE_TEMP) ? WorkingCopy::kShownThenDeleted
                                                          : WorkingCopy::kShownThenMarked;
  // A cancel leaves before the job is touched, so the fields and the working copy stay for another
  // try.
  if (!ChooseKeptLifts(&request.keptLifts)) return;
  // What removing the lifts saves, from the checks the convert lets go of.
  const LiftSaving saving = SavingOfRemoved(m_job.Browsed().checks, request.keptLifts.empty());
  const ConvertOutcome outcome = m_job.Convert(request);
  ShowNotes(outcome.notes);
  if (outcome.status == JobStatus::kConverted) {
    std::string message =
        ConvertedMessage(m_strPath, outcome.liftsKept) + SavingText(saving, m_profileLoad);
    // Converted, but it could not keep its owner, or its folder was not
    // flushed: said, never a failure.
    if (outcome.error.ownerChanged) message += texts::kOwnerChanged;
    if (outcome.error.afterCommit) message += AfterCommitText(outcome.error);
    m_view.ShowMessage(message);
  } else if (outcome.status == JobStatus::kNothingToConvert) {
    // Silent when there was no lift to keep; otherwise the user learns that keeping the risky
    // lifts left nothing to remove.
    if (outcome.liftsKept != 0) m_view.ShowMessage(texts::kAllLiftsKept);
  } else {
    ReportFailure(outcome.status, outcome.error);
    // Everything stays as it was, so the user can try again.
    if (outcome.status == JobStatus::kFailed) return;
  }
  // Reported apart from the outcome, as a convert that succeeded can carry this error too. A plain
  // kFailed has returned by now and does not get here.
  if (outcome.keepError.Failed()) m_view.ReportFileException(outcome.keepError);
  // The program is done with, so the next convert needs a new browse.
  ResetFields();
}

}  // namespace zarvel
