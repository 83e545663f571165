/*
 * Paints a picture given as a list of rectangles, lines, dots and texts. OnPaint passes its DC,
 * the client size and the stored picture to DrawToolpathOn, which clears to white, sets the scale
 * and lets DrawPicture do the drawing. DrawToolpathOn needs no window, so it can also draw into a
 * bitmap through a memory DC. SetPicture swaps the stored picture and asks for a repaint.
 */
#include "toolpath_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>

namespace zarvel {
namespace {

wxColour ColourOf(const Colour& c) {
  return wxColour(c.r, c.g, c.b, c.alpha);
}

// One line's runs, a few hundred points a stroke, as the PNG is drawn.
void DrawLineRuns(wxGraphicsContext& gc, const DrawLines& l) {
  if (l.points.size() < 2) return;
  // Pen widths are whole numbers, at least 1: 2.5 becomes 3, and 0.3 would round to 0 but becomes
  // 1.
  gc.SetPen(wxPen(ColourOf(l.colour), std::max(1, static_cast<int>(l.width + 0.5F))));
  constexpr std::size_t kStrokeEvery = 256;
  wxGraphicsPath path = gc.CreatePath();
  std::size_t inPath = 0;
  ForEachLinePoint(l, [&](std::size_t i, bool starts) {
    if (!starts && inPath >= kStrokeEvery) {
      gc.StrokePath(path);
      path = gc.CreatePath();
      // Begins again at the previous point, or the segment between two strokes would be missing.
      // In one long run, points 0 to 255 make the first stroke; the next moves to 255 and draws to
      // 256.
      path.MoveToPoint(l.points[i - 1].x, l.points[i - 1].y);
      inPath = 0;
    }
    if (starts) {
      path.MoveToPoint(l.points[i].x, l.points[i].y);
    } else {
      path.AddLineToPoint(l.points[i].x, l.points[i].y);
    }
    ++inPath;
  });
  // Strokes what has gathered since the last full path.
  gc.StrokePath(path);
}

// Later items cover earlier ones, so the order matters: background, rectangles, lines, dots,
// texts.
void DrawPicture(wxGraphicsContext& gc, const Drawing& d) {
  gc.SetBrush(wxBrush(ColourOf(d.background)));
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.DrawRectangle(0, 0, d.width, d.height);
  for (const DrawRect& r : d.rects) {
    gc.SetPen(wxPen(ColourOf(r.stroke), 1));
    gc.SetBrush(r.filled ? wxBrush(ColourOf(r.fill)) : *wxTRANSPARENT_BRUSH);
    gc.DrawRectangle(r.from.x, r.from.y, r.to.x - r.from.x, r.to.y - r.from.y);
  }
  gc.SetBrush(*wxTRANSPARENT_BRUSH);
  for (const DrawLines& l : d.lines) DrawLineRuns(gc, l);
  // Otherwise the dots would be outlined with the pen of the last line.
  gc.SetPen(*wxTRANSPARENT_PEN);
  for (const DrawDot& dot : d.dots) {
    gc.SetBrush(wxBrush(ColourOf(dot.colour)));
    gc.DrawEllipse(dot.at.x - dot.radius, dot.at.y - dot.radius, dot.radius * 2, dot.radius * 2);
  }
  for (const DrawText& t : d.texts) {
    wxFont font(wxFontInfo(static_cast<double>(t.size) * 0.75).Family(wxFONTFAMILY_SWISS));
    gc.SetFont(font, ColourOf(t.colour));
    // The list gives the baseline; wxWidgets places a text by its top.
    double width = 0, height = 0, descent = 0, leading = 0;
    gc.GetTextExtent(wxString::FromUTF8(t.text), &width, &height, &descent, &leading);
    // With height 20, descent 4 and a baseline at 100, the top is at 84.
    gc.DrawText(wxString::FromUTF8(t.text), t.at.x, t.at.y - (height - descent));
  }
}

}  // namespace

CToolpathWindow::CToolpathWindow(wxWindow* parent, const wxString& caption, Drawing picture)
    : wxFrame(parent, wxID_ANY, caption, wxDefaultPosition, wxSize(1000, 540),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      m_picture(std::move(picture)) {
  // wxAutoBufferedPaintDC requires this style, set before the first paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CToolpathWindow::SetPicture(const wxString& caption, Drawing picture) {
  SetTitle(caption);
  m_picture = std::move(picture);
  Refresh();
}

void DrawToolpathOn(wxDC& dc, const wxSize& size, const Drawing& picture) {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // An empty picture leaves the area white and avoids dividing by zero below.
  if (picture.width <= 0 || picture.height <= 0) return;
  std::unique_ptr<wxGraphicsContext> gc;
  // Create is overloaded by the type of DC, so the type must be found first; another kind of DC
  // gets the white background alone.
  if (auto* memory = wxDynamicCast(&dc, wxMemoryDC)) {
    gc.reset(wxGraphicsContext::Create(*memory));
  } else if (auto* window = wxDynamicCast(&dc, wxWindowDC)) {
    gc.reset(wxGraphicsContext::Create(*window));
  }
  if (!gc) return;
  // The smaller ratio fits both ways: 1000 x 500 in 800 x 410 gives 0.8 and 0.82, so 0.8 is used
  // and 10 pixels stay white below.
  const double scale = std::min(static_cast<double>(size.GetWidth()) / picture.width,
                                static_cast<double>(size.GetHeight()) / picture.height);
  gc->Scale(scale, scale);
  DrawPicture(*gc, picture);
}

void CToolpathWindow::OnPaint(wxPaintEvent& /*event*/) {
  wxAutoBufferedPaintDC dc(this);
  DrawToolpathOn(dc, GetClientSize(), m_picture);
}

// clang-format off
wxBEGIN_EVENT_TABLE(CToolpathWindow, wxFrame)
  EVT_PAINT(CToolpathWindow::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

}  // namespace zarvel
