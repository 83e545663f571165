#pragma once

// cairo's calls that a PNG picture makes, taken from libcairo.so.2 when the
// first picture is drawn rather than linked: a run that draws no PNG (every
// conversion and check) loads neither cairo nor the X and font libraries
// it brings, which would add some 2.5 MB to every run's memory.

#include <cairo.h>

namespace zarvel {

struct CairoLibrary {
  decltype(&cairo_image_surface_create) image_surface_create;
  decltype(&cairo_surface_status) surface_status;
  decltype(&cairo_surface_write_to_png_stream) surface_write_to_png_stream;
  decltype(&cairo_surface_destroy) surface_destroy;
  decltype(&cairo_create) create;
  decltype(&cairo_destroy) destroy;
  decltype(&cairo_status) status;
  decltype(&cairo_set_source_rgba) set_source_rgba;
  decltype(&cairo_paint) paint;
  decltype(&cairo_set_line_join) set_line_join;
  decltype(&cairo_set_line_cap) set_line_cap;
  decltype(&cairo_set_line_width) set_line_width;
  decltype(&cairo_rectangle) rectangle;
  decltype(&cairo_fill) fill;
  decltype(&cairo_fill_preserve) fill_preserve;
  decltype(&cairo_stroke) stroke;
  decltype(&cairo_move_to) move_to;
  decltype(&cairo_line_to) line_to;
  decltype(&cairo_new_sub_path) new_sub_path;
  decltype(&cairo_arc) arc;
  decltype(&cairo_select_font_face) select_font_face;
  decltype(&cairo_set_font_size) set_font_size;
  decltype(&cairo_show_text) show_text;
};

// Loads libcairo.so.2 (it stays loaded until the process ends) and fills
// *calls; false where the library or one of its calls is not there.
bool LoadCairo(CairoLibrary* calls);

}  // namespace zarvel
