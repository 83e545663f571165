#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/menu.h>

#include "file_system.h"
#include "zarvel_dlg.h"
#include "zarvel_wx_view.h"

namespace zarvel {

// The main dialog on GTK: the controls of IDD_ZARVEL_DIALOG, whose browse
// and convert buttons run the commands of CZarvelDlg. The About command sits
// on the dialog's context menu, since GTK windows have no system menu.
class CZarvelWxDlg : public wxDialog {
 public:
  // `appTitle` captions the dialog's messages.
  CZarvelWxDlg(wxWindow* parent, const wxString& appTitle);

  // Browses the first of `paths`, handed over from outside (the command
  // line, a drop), as the browse button would; more than one is said to be
  // too many. Dropped files arrive here too.
  void OpenFiles(const std::vector<std::string>& paths);

  // The dialog has ended, by any of its ways; its controls still exist.
  void OnDialogEnded() { m_dlg.OnClose(); }

  // Ends the dialog as its close box does, whatever box is open: a stop
  // signal came. The command under way (if a box of it is open) ends as if
  // the box were closed, and then the dialog ends.
  void Stop();

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnBnClickedBrowse(wxCommandEvent& event);
  void OnBnClickedConvert(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCancel();
  void OnCharHook(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnAboutBox(wxCommandEvent& event);
  void OnViewToolpath(wxCommandEvent& event);

  LocalFileSystem m_fs;
  CZarvelWxView m_view;
  CZarvelDlg m_dlg;

  wxDECLARE_EVENT_TABLE();
};

// The context menu: the About item with `aboutText`, or no menu when the
// text is empty.
std::unique_ptr<wxMenu> CreateAboutMenu(const std::string& aboutText);

}  // namespace zarvel
