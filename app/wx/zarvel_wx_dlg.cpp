#include "zarvel_wx_dlg.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "about_dlg.h"
#include "app_icon.h"
#include "dialog_template.h"
#include "file_drop_target.h"
#include "open_files.h"
#include "resource.h"
#include "template_controls.h"
#include "zarvel_texts.h"

namespace zarvel {

CZarvelWxDlg::CZarvelWxDlg(wxWindow* parent, const wxString& appTitle)
    : wxDialog(parent, IDD_ZARVEL_DIALOG, wxString::FromUTF8(texts::kDialogTitle)),
      m_view(*this, appTitle),
      m_dlg(m_view, m_fs) {
  CreateTemplateDialog(*this, kMainDialogSize, kMainDialogControls);
  SetIcons(LoadAppIcons());
  AcceptDroppedFiles(*this, [this](const std::vector<std::string>& paths) { OpenFiles(paths); });
  CentreOnScreen();
}

void CZarvelWxDlg::OpenFiles(const std::vector<std::string>& paths) {
  BrowseFirstFile(m_dlg, m_view, paths);
}

void CZarvelWxDlg::OnInitDialog(wxInitDialogEvent& /*event*/) {
  m_dlg.OnInitDialog();
  m_dlg.ReadUserMachineProfile();
  // The focus goes to the first control in tab order. It is set again once
  // the window is on screen: GTK may move the focus when it shows a window.
  FindWindow(IDC_BROWSE)->SetFocus();
  CallAfter([this] { FindWindow(IDC_BROWSE)->SetFocus(); });
}

void CZarvelWxDlg::OnBnClickedBrowse(wxCommandEvent& /*event*/) {
  m_dlg.OnBnClickedBrowse();
}

void CZarvelWxDlg::OnBnClickedConvert(wxCommandEvent& /*event*/) {
  m_dlg.OnBnClickedConvert();
}

// The OK command neither reads the fields nor ends the dialog.
void CZarvelWxDlg::OnOK(wxCommandEvent& /*event*/) {}

// Each box closed runs a loop of its own that must end first: the dialog's
// loop is ended from its own turn of the event loop.
void CZarvelWxDlg::Stop() {
  m_view.Stop();
  CallAfter([this] { OnCancel(); });
}

void CZarvelWxDlg::OnCancel() {
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    Close(true);
  }
}

// Esc ends the dialog. Enter in an edit field or on a check box is the OK
// command, which does nothing; on a push button it clicks that button.
void CZarvelWxDlg::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE && !event.HasAnyModifiers()) {
    OnCancel();
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    wxWindow* focus = FindFocus();
    if (wxDynamicCast(focus, wxTextCtrl) || wxDynamicCast(focus, wxCheckBox)) {
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      OnOK(ok);
      return;
    }
  }
  event.Skip();
}

void CZarvelWxDlg::OnContextMenu(wxContextMenuEvent& event) {
  std::unique_ptr<wxMenu> menu = CreateAboutMenu(texts::kAboutMenuItem);
  if (!menu) return;
  menu->Append(IDM_TOOLPATH, wxString::FromUTF8(texts::kPictureMenuItem));  // after About
  wxPoint pos = event.GetPosition();
  PopupMenu(menu.get(), pos == wxDefaultPosition ? pos : ScreenToClient(pos));
}

void CZarvelWxDlg::OnViewToolpath(wxCommandEvent& /*event*/) {
  m_dlg.OnViewToolpath();
}

void CZarvelWxDlg::OnAboutBox(wxCommandEvent& /*event*/) {
  CAboutDlg about(this);
  about.ShowModal();
}

std::unique_ptr<wxMenu> CreateAboutMenu(const std::string& aboutText) {
  if (aboutText.empty()) return nullptr;
  auto menu = std::make_unique<wxMenu>();
  menu->Append(IDM_ABOUTBOX, wxString::FromUTF8(aboutText));
  return menu;
}

// clang-format off
wxBEGIN_EVENT_TABLE(CZarvelWxDlg, wxDialog)
  EVT_INIT_DIALOG(CZarvelWxDlg::OnInitDialog)
  EVT_BUTTON(IDC_BROWSE, CZarvelWxDlg::OnBnClickedBrowse)
  EVT_BUTTON(IDC_CONVERT, CZarvelWxDlg::OnBnClickedConvert)
  EVT_BUTTON(wxID_OK, CZarvelWxDlg::OnOK)
  EVT_CHAR_HOOK(CZarvelWxDlg::OnCharHook)
  EVT_CONTEXT_MENU(CZarvelWxDlg::OnContextMenu)
  EVT_MENU(IDM_ABOUTBOX, CZarvelWxDlg::OnAboutBox)
  EVT_MENU(IDM_TOOLPATH, CZarvelWxDlg::OnViewToolpath)
wxEND_EVENT_TABLE()

}  // namespace zarvel
// clang-format on
