#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

namespace zarvel::test {

// A modal dialog as it was about to be shown.
struct ShownDialog {
  enum Kind { kMessageBox, kFileDialog, kAboutBox };
  Kind kind = kMessageBox;
  wxString title;
  wxString message;   // a message box's text
  wxString wildcard;  // a file dialog's wildcard
  wxString folder;    // the folder a file dialog opens in
  long style = 0;     // a message box's or a file dialog's style
  wxWindow* owner = nullptr;
};

// Stands in for the user at the message boxes, file dialogs and About boxes
// shown while it lives: records each one and answers it at once without
// showing it. File dialogs take the next of `fileChoices` ("" cancels); the
// others are answered with OK.
class CModalRecorder final : public wxModalDialogHook {
 public:
  CModalRecorder() { Register(); }

  std::deque<std::string> fileChoices;
  std::vector<ShownDialog> shown;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* /*dialog*/) override {}
};

// Shows `dialog` modally while `script` plays the user, once the dialog
// has the focus. Returns what ShowModal returned, or kStillOpen when the
// dialog was still open after the script (it is then ended).
inline constexpr int kStillOpen = -2;
int RunModal(wxDialog& dialog, const std::function<void()>& script);

// Lets wxWidgets and GTK handle events until `done` holds or about five
// seconds have passed; returns `done()`.
bool WaitFor(const std::function<bool()>& done);

// Handles what is pending now.
void Settle();

// The path of a file in the source tree.
std::string SourcePath(const std::string& relative);

// Records every critical message GTK and GLib log from now on (they are
// still printed).
void RecordGtkCriticals();
// The critical messages recorded so far.
const std::vector<std::string>& GtkCriticals();

}  // namespace zarvel::test
