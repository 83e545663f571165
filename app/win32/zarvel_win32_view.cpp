/*
 * Carries out the view's requests as Win32 calls on the dialog, widening texts on the way. Attach
 * must have supplied m_hDlg before fields and check boxes can be reached. The message boxes and
 * the file chooser hold up the caller until they are closed, while ShowToolpath leaves its window
 * open and returns.
 */
#include "zarvel_win32_view.h"

#include "toolpath_window.h"

#include "file_error_text.h"
#include "named_buttons.h"
#include "open_file_dialog.h"
#include "win32_text.h"
#include "zarvel_texts.h"

namespace zarvel::ui {

void CZarvelWin32View::SetFieldText(int id, const std::string& text) {
  ::SetDlgItemTextW(m_hDlg, id, win32::Widen(text).c_str());
}

bool CZarvelWin32View::IsChecked(int id) const {
  return ::IsDlgButtonChecked(m_hDlg, id) == BST_CHECKED;
}

void CZarvelWin32View::SetChecked(int id, bool checked) {
  ::CheckDlgButton(m_hDlg, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CZarvelWin32View::ShowMessage(const std::string& text) {
  ::MessageBoxW(m_hDlg, win32::Widen(text).c_str(), m_strTitle.c_str(), MB_OK);
}

// The system's box, its buttons named for what they do.
Answer CZarvelWin32View::AskAboutRiskyLifts(const std::string& text) {
  // The labels follow the order Yes, No, Cancel, matching the results tested below.
  const CButtonLabels labels{win32::Widen(texts::kKeepRisky), win32::Widen(texts::kRemoveAll),
                             win32::Widen(texts::kCancel)};
  switch (MessageBoxWithLabels(m_hDlg, win32::Widen(text), m_strTitle,
                               MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1, labels)) {
    case IDYES:
      return Answer::kKeepRisky;
    case IDNO:
      return Answer::kRemoveAll;
    // Anything but an explicit Yes or No counts as cancelling.
    default:
      return Answer::kCancel;
  }
}

// Without an owner the box does not disable the dialog, which stays usable behind it.
void CZarvelWin32View::ShowSizeNotice(const std::string& text, const std::string& caption) {
  ::MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(caption).c_str(), MB_OK);
}

bool CZarvelWin32View::ChooseFile(const std::string& description, const std::string& pattern,
                                  std::string* path) {
  return ChooseFileToOpen(m_hDlg, description, pattern, path);
}

void CZarvelWin32View::ReportFileException(const FileError& error) {
  ::MessageBoxW(m_hDlg, win32::Widen(FileErrorText(error)).c_str(), m_strTitle.c_str(),
                MB_OK | MB_ICONHAND);
}

void CZarvelWin32View::ShowToolpath(const Drawing& picture, const std::string& caption) {
  // The dialog becomes the owner, so a second call reuses the window already open.
  ui::ShowToolpathWindow(m_hDlg, win32::Widen(caption), picture);
}

}  // namespace zarvel::ui
