#pragma once

#include <vector>

#include <wx/modalhook.h>

namespace zarvel {

// The modal boxes of the program that are open now (a message, a question,
// the file chooser), as wxWidgets opens and closes them; the main dialog
// (the application's top window) aside.
class COpenBoxes final : public wxModalDialogHook {
 public:
  // Closes each open box as its close box would: it returns wxID_CANCEL (a
  // question: 取消) once the event loop runs again.
  void CloseAll();

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  std::vector<wxDialog*> m_open;  // innermost last
};

}  // namespace zarvel
