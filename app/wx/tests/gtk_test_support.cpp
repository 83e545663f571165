/*
 * Lets GUI tests run unattended. CModalRecorder notes and answers the dialogs it knows, while
 * RunModal really shows one and runs a script inside its event loop. Both rely on WaitFor, which
 * keeps events flowing until a condition holds or time runs out. A separate log handler collects
 * GTK's critical messages in a list shared by the whole run.
 */
#include "gtk_test_support.h"

#include <glib.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "about_dlg.h"

namespace zarvel::test {

int CModalRecorder::Enter(wxDialog* dialog) {
  ShownDialog seen;
  seen.owner = dialog->GetParent();
  seen.title = dialog->GetTitle();
  // wxWidgets' own type information does not tell the message dialog apart.
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
    seen.kind = ShownDialog::kMessageBox;
    seen.title = box->GetCaption();
    seen.message = box->GetMessage();
    seen.style = box->GetMessageDialogStyle();
  } else if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
    seen.kind = ShownDialog::kFileDialog;
    seen.wildcard = files->GetWildcard();
    seen.folder = files->GetDirectory();
    seen.style = files->GetWindowStyle();
    seen.title = files->GetMessage();
  } else if (dynamic_cast<CAboutDlg*>(dialog)) {
    seen.kind = ShownDialog::kAboutBox;
  } else {
    // wxID_NONE lets ShowModal go on; another value becomes its result and the dialog never
    // appears.
    return wxID_NONE;  // the main dialog itself runs as usual
  }
  // Recording comes before the answer, so cancelled file dialogs are listed too.
  shown.push_back(seen);

  if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
    // With no choice queued the dialog is cancelled, just as for an empty one.
    if (fileChoices.empty()) return wxID_CANCEL;
    std::string choice = fileChoices.front();
    fileChoices.pop_front();
    if (choice.empty()) return wxID_CANCEL;
    files->SetPath(wxString::FromUTF8(choice));
    // The chooser takes the file once it has read its folder.
    WaitFor([&] { return files->GetPath() == wxString::FromUTF8(choice); });
  }
  return wxID_OK;
}

int RunModal(wxDialog& dialog, const std::function<void()>& script) {
  // The call is queued before ShowModal blocks and runs in the dialog's own event loop. The
  // captured references stay valid because this function waits in ShowModal meanwhile.
  dialog.CallAfter([&dialog, &script] {
    WaitFor([&dialog] { return dialog.IsActive() && wxWindow::FindFocus() != nullptr; });
    script();
    // Without this forced end, a script that fails to close the dialog would block the test run
    // forever.
    if (!WaitFor([&dialog] { return !dialog.IsModal(); })) dialog.EndModal(kStillOpen);
  });
  return dialog.ShowModal();
}

bool WaitFor(const std::function<bool()>& done) {
  wxStopWatch watch;
  while (!done() && watch.Time() < 5000) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  // Asking once more lets a condition met by the last round of events still count.
  return done();
}

void Settle() {
  // Several short rounds also catch events that the earlier ones gave rise to.
  for (int i = 0; i < 5; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

std::string SourcePath(const std::string& relative) {
  return std::string(ZARVEL_SOURCE_DIR) + "/" + relative;
}

namespace {

std::vector<std::string> g_criticals;

void RecordCritical(const gchar* domain, GLogLevelFlags level, const gchar* message,
                    gpointer /*data*/) {
  // The level is a set of bits that may carry other flags, so the bit is tested instead of
  // comparing the whole value.
  if (level & G_LOG_LEVEL_CRITICAL) {
    g_criticals.push_back(std::string(domain ? domain : "") + ": " + message);
  }
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void RecordGtkCriticals() {
  g_log_set_default_handler(RecordCritical, nullptr);
}

const std::vector<std::string>& GtkCriticals() {
  return g_criticals;
}

}  // namespace zarvel::test
