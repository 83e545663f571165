/*
 * Renders a Drawing onto an in-memory surface and encodes it as PNG into the caller's string. The
 * table of cairo calls is filled first and handed down to each helper that draws. Painting goes
 * from back to front, so later shapes cover earlier ones. The helpers check no errors: a cairo
 * context keeps its error state, which is tested once before encoding.
 */
#include "cairo_picture.h"

#include <memory>

#include "cairo_library.h"

namespace zarvel {
namespace {

void SetColour(const CairoLibrary& cairo, cairo_t* cr, const Colour& c) {
  // Cairo takes channels from 0 to 1, so an alpha of 90 becomes about 0.35.
  cairo.set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.alpha / 255.0);
}

// Cairo delivers the PNG in pieces; `closure` is the string that collects them in order.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void DrawRects(const CairoLibrary& cairo, cairo_t* cr, const Drawing& d) {
  for (const DrawRect& r : d.rects) {
    // With whole coordinates the half-pixel shift keeps the one-wide outline sharp: centred on
    // 40.5 it covers just pixel 40, while centred on 40 it would blur over two.
    cairo.rectangle(cr, r.from.x + 0.5, r.from.y + 0.5, r.to.x - r.from.x, r.to.y - r.from.y);
    if (r.filled) {
      SetColour(cairo, cr, r.fill);
      // Keeps the path, which the stroke below still needs.
      cairo.fill_preserve(cr);
    }
    SetColour(cairo, cr, r.stroke);
    cairo.set_line_width(cr, 1);
    cairo.stroke(cr);
  }
}

void DrawLineRuns(const CairoLibrary& cairo, cairo_t* cr, const DrawLines& l) {
  if (l.points.size() < 2) return;
  SetColour(cairo, cr, l.colour);
  cairo.set_line_width(cr, l.width);
  // Stroked a few hundred points at a time: one long path that crosses
  // itself costs cairo far more than its pieces.
  constexpr std::size_t kStrokeEvery = 256;
  std::size_t inPath = 0;
  ForEachLinePoint(l, [&](std::size_t i, bool starts) {
    if (!starts && inPath >= kStrokeEvery) {
      cairo.stroke(cr);
      // Stroking empties the path, so the next piece starts from the previous point to leave no
      // gap: at point 256 of a single run, points 0 to 255 are stroked and the new piece goes from
      // 255 to 256.
      cairo.move_to(cr, l.points[i - 1].x, l.points[i - 1].y);
      inPath = 0;
    }
    if (starts) {
      cairo.move_to(cr, l.points[i].x, l.points[i].y);
    } else {
      cairo.line_to(cr, l.points[i].x, l.points[i].y);
    }
    ++inPath;
  });
  cairo.stroke(cr);
}

void DrawDotsAndTexts(const CairoLibrary& cairo, cairo_t* cr, const Drawing& d) {
  for (const DrawDot& dot : d.dots) {
    SetColour(cairo, cr, dot.colour);
    cairo.new_sub_path(cr);
    cairo.arc(cr, dot.at.x, dot.at.y, dot.radius, 0, 6.283185307);
    cairo.fill(cr);
  }
  cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const DrawText& t : d.texts) {
    SetColour(cairo, cr, t.colour);
    cairo.set_font_size(cr, t.size);
    cairo.move_to(cr, t.at.x, t.at.y);
    cairo.show_text(cr, t.text.c_str());
  }
}

// Draws `d` with cairo and encodes it as PNG to *png.
bool Draw(const CairoLibrary& cairo, const Drawing& d, std::string* png) {
  std::unique_ptr<cairo_surface_t, decltype(cairo.surface_destroy)> surface(
      cairo.image_surface_create(CAIRO_FORMAT_ARGB32, d.width, d.height), cairo.surface_destroy);
  // A failed creation yields a surface in an error state, not null.
  if (cairo.surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  std::unique_ptr<cairo_t, decltype(cairo.destroy)> context(cairo.create(surface.get()),
                                                            cairo.destroy);
  cairo_t* cr = context.get();
  SetColour(cairo, cr, d.background);
  cairo.paint(cr);
  cairo.set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo.set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  DrawRects(cairo, cr, d);
  for (const DrawLines& l : d.lines) DrawLineRuns(cairo, cr, l);
  DrawDotsAndTexts(cairo, cr, d);
  if (cairo.status(cr) != CAIRO_STATUS_SUCCESS) return false;
  // Until here *png is untouched; a failed encoding may leave a partial image in it.
  png->clear();
  return cairo.surface_write_to_png_stream(surface.get(), Append, png) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

PngOutcome DrawingAsPng(const Drawing& d, std::string* png) {
  CairoLibrary cairo;
  if (!LoadCairo(&cairo)) return PngOutcome::kNoCairo;
  return Draw(cairo, d, png) ? PngOutcome::kDrawn : PngOutcome::kFailed;
}

}  // namespace zarvel
