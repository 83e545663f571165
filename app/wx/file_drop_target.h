#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/dnd.h>

namespace zarvel {

// Takes files dropped from a file manager and hands their paths (UTF-8) on,
// once the drop itself has ended.
class CFileDropTarget final : public wxFileDropTarget {
 public:
  using Handler = std::function<void(const std::vector<std::string>&)>;
  CFileDropTarget(wxWindow& window, Handler handler);

  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

 private:
  wxWindow& m_window;
  Handler m_handler;
};

// Lets files be dropped anywhere on `window`, its child controls included.
void AcceptDroppedFiles(wxWindow& window, const CFileDropTarget::Handler& handler);

}  // namespace zarvel
