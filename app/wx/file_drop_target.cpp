#include "file_drop_target.h"

#include <wx/window.h>

namespace zarvel {

CFileDropTarget::CFileDropTarget(wxWindow& window, Handler handler)
    : m_window(window), m_handler(std::move(handler)) {}

bool CFileDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& filenames) {
  std::vector<std::string> paths;
  for (const wxString& name : filenames) paths.push_back(name.utf8_string());
  // The browse may show message boxes: not while the drag source waits.
  m_window.CallAfter([handler = m_handler, paths] { handler(paths); });
  return !paths.empty();
}

void AcceptDroppedFiles(wxWindow& window, const CFileDropTarget::Handler& handler) {
  window.SetDropTarget(new CFileDropTarget(window, handler));  // the window owns it
  for (wxWindow* child : window.GetChildren()) {
    child->SetDropTarget(new CFileDropTarget(window, handler));
  }
}

}  // namespace zarvel
