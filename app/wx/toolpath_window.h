#pragma once

// The picture of a program's toolpath in a window of its own beside the
// dialog, drawn with wxWidgets' own drawing (wxGraphicsContext) from the
// picture's list of what to draw, scaled to the window and kept in its
// proportions.

#include <wx/dc.h>
#include <wx/frame.h>

#include "drawing.h"

namespace zarvel {

// Draws `picture` on `dc`, white behind it, scaled to fit `size`.
void DrawToolpathOn(wxDC& dc, const wxSize& size, const Drawing& picture);

class CToolpathWindow : public wxFrame {
 public:
  CToolpathWindow(wxWindow* parent, const wxString& caption, Drawing picture);
  // Shows another picture in the same window.
  void SetPicture(const wxString& caption, Drawing picture);
  const Drawing& Picture() const { return m_picture; }

 private:
  void OnPaint(wxPaintEvent& event);

  Drawing m_picture;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace zarvel
