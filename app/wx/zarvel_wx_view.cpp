/*
 * Puts the program's state on the dialog's controls and asks the user for decisions through modal
 * boxes. Controls are looked up by ID on each call, so a missing one, or one of another type, is
 * skipped. Each method that opens a window first tests the flag set by Stop and, once it is set,
 * returns the answer of a closed box. The last folder links the path field and the file chooser:
 * either one updates it, and the next file choice starts there.
 */
#include "zarvel_wx_view.h"

#include "toolpath_window.h"

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/wxcrt.h>

#include "message_box.h"
#include "resource.h"
#include "zarvel_texts.h"

namespace zarvel {

CZarvelWxView::CZarvelWxView(wxWindow& dialog, const wxString& appTitle)
    : m_dialog(dialog), m_strAppTitle(appTitle) {}

// ChangeValue, unlike SetValue, sends no text event, so filling a field from code is not taken for
// typing. A path also moves the start folder, even if its field is missing: "/nc/part.nc" gives
// "/nc". An empty path leaves the folder as it was.
void CZarvelWxView::SetFieldText(int id, const std::string& text) {
  auto* field = wxDynamicCast(m_dialog.FindWindow(id), wxTextCtrl);
  if (field) field->ChangeValue(wxString::FromUTF8(text));
  if (id == IDC_PATH && !text.empty()) m_strLastFolder = FolderOf(wxString::FromUTF8(text));
}

bool CZarvelWxView::IsChecked(int id) const {
  auto* box = wxDynamicCast(m_dialog.FindWindow(id), wxCheckBox);
  return box && box->GetValue();
}

void CZarvelWxView::SetChecked(int id, bool checked) {
  if (auto* box = wxDynamicCast(m_dialog.FindWindow(id), wxCheckBox)) box->SetValue(checked);
}

// Nothing in this class clears the flag again, so the refusal to open boxes lasts as long as the
// view.
void CZarvelWxView::Stop() {
  m_bStopping = true;
}

void CZarvelWxView::ShowMessage(const std::string& text) {
  if (m_bStopping) return;
  ShowMessageBox(&m_dialog, wxString::FromUTF8(text), m_strAppTitle, wxICON_NONE);
}

Answer CZarvelWxView::AskAboutRiskyLifts(const std::string& text) {
  if (m_bStopping) return Answer::kCancel;
  CMessageBox box(&m_dialog, wxString::FromUTF8(text), m_strAppTitle,
                  wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_WARNING);
  box.SetYesNoCancelLabels(wxString::FromUTF8(texts::kKeepRisky),
                           wxString::FromUTF8(texts::kRemoveAll),
                           wxString::FromUTF8(texts::kCancel));
  // Closing the box without choosing lands in the default branch and counts as cancel, so neither
  // conversion is chosen by accident.
  switch (box.ShowModal()) {
    case wxID_YES:
      return Answer::kKeepRisky;
    case wxID_NO:
      return Answer::kRemoveAll;
    default:
      return Answer::kCancel;
  }
}

void CZarvelWxView::ShowSizeNotice(const std::string& text, const std::string& caption) {
  if (m_bStopping) return;
  // wxDIALOG_NO_PARENT keeps the toolkit from giving the box the active
  // window as its owner.
  ShowMessageBox(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                 wxICON_NONE | wxDIALOG_NO_PARENT);
}

// On false, `*path` and the remembered folder are both unchanged.
bool CZarvelWxView::ChooseFile(const std::string& description, const std::string& pattern,
                               std::string* path) {
  if (m_bStopping) return false;
  wxFileDialog dialog(&m_dialog, wxString::FromUTF8(texts::kOpenFileTitle), m_strLastFolder,
                      wxEmptyString, WildcardOf(description, pattern), wxFD_OPEN);
  if (dialog.ShowModal() != wxID_OK) return false;
  *path = dialog.GetPath().utf8_string();
  m_strLastFolder = FolderOf(dialog.GetPath());
  return true;
}

void CZarvelWxView::ReportFileException(const FileError& error) {
  if (m_bStopping) return;
  ShowMessageBox(&m_dialog, wxString::FromUTF8(FileErrorText(error)), m_strAppTitle, wxICON_ERROR);
}

void CZarvelWxView::ShowToolpath(const Drawing& picture, const std::string& caption) {
  if (m_bStopping) return;
  const wxString title = wxString::FromUTF8(caption);
  // The cast of a null pointer is null, so the first call, or one after the window was destroyed,
  // goes on to create a window; otherwise the open one is reused.
  if (auto* open = dynamic_cast<CToolpathWindow*>(m_pToolpath)) {
    open->SetPicture(title, picture);
    open->Raise();
    return;
  }
  auto* window = new CToolpathWindow(&m_dialog, title, picture);  // the dialog owns it
  m_pToolpath = window;
  window->Bind(wxEVT_DESTROY, [this, window](wxWindowDestroyEvent& event) {
    // Destroy events of child windows propagate up to this handler too; without the comparison,
    // the pointer would be dropped while the window is still open.
    if (event.GetEventObject() == window) m_pToolpath = nullptr;
    event.Skip();
  });
  window->Show();
}

namespace {

// "*.nc" as "*.[nN][cC]": GTK matches patterns case-sensitively, Windows'
// open-file dialog does not, and CAM systems write PART.NC as often as part.nc.
wxString CaseInsensitivePattern(const wxString& pattern) {
  wxString result;
  for (wxUniChar c : pattern) {
    if (c.IsAscii() && wxIsalpha(c)) {
      result << '[' << wxTolower(c) << wxToupper(c) << ']';
    } else {
      result << c;
    }
  }
  return result;
}

}  // namespace

// For example, "NC files" and "*.nc" give "NC files|*.[nN][cC]"; the description keeps its letters
// as they are.
wxString WildcardOf(const std::string& description, const std::string& pattern) {
  return wxString::FromUTF8(description) + '|' +
         CaseInsensitivePattern(wxString::FromUTF8(pattern));
}

wxString FolderOf(const wxString& path) {
  return wxFileName(path).GetPath();
}

}  // namespace zarvel
