#include "zarvel_dlg.h"

#include "nc_pipeline.h"
#include "resource.h"
#include "text_decode.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

// Passes what the pipeline says on to the window.
class ViewEvents final : public PipelineEvents {
 public:
  explicit ViewEvents(IZarvelView& view) : m_view(view) {}
  void Message(std::string_view text) override { m_view.ShowMessage(std::string(text)); }
  void SizeNotice(std::string_view text, std::string_view caption) override {
    m_view.ShowSizeNotice(std::string(text), std::string(caption));
  }
  void FileException(const FileError& error) override { m_view.ReportFileException(error); }
  void PathsAccepted(const std::string& path, const std::string& tempPath) override {
    m_view.SetFieldText(IDC_PATH, path);
    m_view.SetFieldText(IDC_TEMP_PATH, tempPath);
  }

 private:
  IZarvelView& m_view;
};

}  // namespace

CZarvelDlg::CZarvelDlg(IZarvelView& view, FileSystem& fs) : m_view(view), m_fs(fs) {}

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
  m_bWorkingCopyMade = false;
  m_browsed = {};
}

void CZarvelDlg::ShowAnalysis() {
  m_view.SetFieldText(IDC_TOOL_PARAM, NcTextToUtf8(m_strToolParam));
  m_view.SetFieldText(IDC_SAFE_HEIGHT, NcTextToUtf8(m_strSafeHeight));
  m_view.SetFieldText(IDC_LIFT_COUNT, m_strLiftCount);
}

void CZarvelDlg::OnBnClickedBrowse() {
  std::string chosen;
  if (!m_view.ChooseFile(texts::kFileFilter, &chosen)) return;
  BrowseFile(chosen);
}

void CZarvelDlg::DiscardUnconvertedWorkingCopy() {
  if (m_bWorkingCopyMade && m_view.IsChecked(IDC_DELETE_TEMP)) {
    m_fs.RemoveIfSame(m_browsed.workingCopy, m_browsed.workingCopyVersion);
  }
}

void CZarvelDlg::OnClose() {
  DiscardUnconvertedWorkingCopy();
  ResetFields();
}

void CZarvelDlg::BrowseFile(const std::string& chosen) {
  DiscardUnconvertedWorkingCopy();
  ResetFields();
  m_strPath = chosen;
  m_strTempPath = m_strPath + texts::kWorkingCopySuffix;

  ViewEvents events(m_view);
  BrowseResult result = BrowseNcProgram(m_fs, {m_strPath, m_strTempPath}, events);
  m_bWorkingCopyMade = result.status == BrowseStatus::kAnalysed;
  switch (result.status) {
    case BrowseStatus::kAnalysed:
      m_browsed = result.files;
      m_strToolParam = result.analysis.toolParam;
      m_strSafeHeight = result.analysis.safeHeight;
      m_strLiftCount = std::to_string(result.analysis.liftCount);
      ShowAnalysis();
      break;
    case BrowseStatus::kSizeUnreadable:
    case BrowseStatus::kSizeRefused:
      m_strPath.clear();
      m_strTempPath.clear();
      EmptyFieldTexts();
      break;
    case BrowseStatus::kCopyFailed:
      // Both paths stay set and shown; the analysis stays empty.
      break;
    case BrowseStatus::kChanged:
    case BrowseStatus::kOpenFailed:
      EmptyFieldTexts();
      ResetFields();
      break;
  }
}

void CZarvelDlg::OnBnClickedConvert() {
  if (m_strPath.empty() || m_strTempPath.empty()) {
    ResetFields();
    m_view.ShowMessage(texts::kChooseFile);
    return;
  }
  if (!m_bWorkingCopyMade) {
    m_view.ShowMessage(texts::kCreateFailed);
    ResetFields();
    return;
  }
  ConvertRequest request;
  request.path = m_strPath;
  request.tempPath = m_strTempPath;
  request.files = m_browsed;
  request.safeHeight = m_strSafeHeight;
  request.liftCount = m_strLiftCount;
  request.removeToolParam = m_view.IsChecked(IDC_DELETE_TOOL);
  request.deleteWorkingCopy = m_view.IsChecked(IDC_DELETE_TEMP);
  ViewEvents events(m_view);
  // A failed write leaves everything as it was, so the user can try again.
  if (ConvertNcProgram(m_fs, request, events).status != ConvertStatus::kWriteFailed) ResetFields();
}

}  // namespace zarvel
