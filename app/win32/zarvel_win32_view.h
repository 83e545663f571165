#pragma once

#include <windows.h>

#include <string>

#include "zarvel_view.h"

namespace zarvel::ui {

// The main dialog's view through the Win32 dialog manager. Texts arrive as
// UTF-8 and go to the wide API, so they show right on any Windows locale.
class CZarvelWin32View final : public IZarvelView {
 public:
  explicit CZarvelWin32View(std::wstring strTitle) : m_strTitle(std::move(strTitle)) {}

  // The dialog window, once it exists.
  void Attach(HWND hDlg) { m_hDlg = hDlg; }

  void SetFieldText(int id, const std::string& text) override;
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  void ShowMessage(const std::string& text) override;
  Answer AskAboutRiskyLifts(const std::string& text) override;
  void ShowSizeNotice(const std::string& text, const std::string& caption) override;
  bool ChooseFile(const std::string& description, const std::string& pattern,
                  std::string* path) override;
  void ReportFileException(const FileError& error) override;
  void ShowToolpath(const Drawing& picture, const std::string& caption) override;

 private:
  HWND m_hDlg = nullptr;
  std::wstring m_strTitle;
};

}  // namespace zarvel::ui
