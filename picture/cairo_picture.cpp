#include "cairo_picture.h"

#include <cairo.h>

#include <memory>

namespace zarvel {
namespace {

void SetColour(cairo_t* cr, const Colour& c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.alpha / 255.0);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool DrawingAsPng(const Drawing& d, std::string* png) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.width, d.height), cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                             cairo_destroy);
  cairo_t* cr = context.get();
  SetColour(cr, d.background);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const DrawRect& r : d.rects) {
    cairo_rectangle(cr, r.from.x + 0.5, r.from.y + 0.5, r.to.x - r.from.x, r.to.y - r.from.y);
    if (r.filled) {
      SetColour(cr, r.fill);
      cairo_fill_preserve(cr);
    }
    SetColour(cr, r.stroke);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  for (const DrawLines& l : d.lines) {
    if (l.points.size() < 2) continue;
    SetColour(cr, l.colour);
    cairo_set_line_width(cr, l.width);
    // Stroked a few hundred points at a time: one long path that crosses
    // itself costs cairo far more than its pieces.
    constexpr std::size_t kStrokeEvery = 256;
    std::size_t nextBreak = 0;
    std::size_t inPath = 0;
    for (std::size_t i = 0; i < l.points.size(); ++i) {
      const bool starts = i == 0 || (nextBreak < l.breaks.size() && l.breaks[nextBreak] == i);
      while (nextBreak < l.breaks.size() && l.breaks[nextBreak] <= i) ++nextBreak;
      if (!starts && inPath >= kStrokeEvery) {
        cairo_stroke(cr);
        cairo_move_to(cr, l.points[i - 1].x, l.points[i - 1].y);
        inPath = 0;
      }
      if (starts) {
        cairo_move_to(cr, l.points[i].x, l.points[i].y);
      } else {
        cairo_line_to(cr, l.points[i].x, l.points[i].y);
      }
      ++inPath;
    }
    cairo_stroke(cr);
  }
  for (const DrawDot& dot : d.dots) {
    SetColour(cr, dot.colour);
    cairo_new_sub_path(cr);
    cairo_arc(cr, dot.at.x, dot.at.y, dot.radius, 0, 6.283185307);
    cairo_fill(cr);
  }
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const DrawText& t : d.texts) {
    SetColour(cr, t.colour);
    cairo_set_font_size(cr, t.size);
    cairo_move_to(cr, t.at.x, t.at.y);
    cairo_show_text(cr, t.text.c_str());
  }
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  png->clear();
  return cairo_surface_write_to_png_stream(surface.get(), Append, png) == CAIRO_STATUS_SUCCESS;
}

}  // namespace zarvel
