#pragma once

#include <string>

#include <wx/string.h>
#include <wx/window.h>

#include "file_error_text.h"
#include "zarvel_view.h"

namespace zarvel {

// The dialog's view with wxWidgets: edit fields and check boxes are found by
// their IDs among the dialog's children; messages are wxWidgets message
// boxes; the file choice is the toolkit's open-file dialog.
class CZarvelWxView final : public IZarvelView {
 public:
  // `dialog` owns the controls and the messages; `appTitle` captions them.
  CZarvelWxView(wxWindow& dialog, const wxString& appTitle);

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

  // The program is stopping: no box opens any more (each is taken as closed
  // at once); the application closes those open now (COpenBoxes).
  void Stop();

 private:
  wxWindow& m_dialog;
  wxString m_strAppTitle;
  // The folder of the last program chosen or shown: the file dialog opens
  // there.
  wxString m_strLastFolder;
  bool m_bStopping = false;
  wxWindow* m_pToolpath = nullptr;  // the picture's window while it is open
};

// A filter in the "description|pattern|" notation as a wxWidgets wildcard
// ("description|pattern") whose patterns match letters in either case.
wxString WildcardOf(const std::string& description, const std::string& pattern);

// The folder of a file's path ("" for a bare name).
wxString FolderOf(const wxString& path);

}  // namespace zarvel
