/*
 * Binds cairo at run time: opens the shared library by name, looks up one symbol after another and
 * stores the addresses in the caller's table. The lookups are chained, so the first missing symbol
 * ends them and success means a complete table. After a false return the table may be partly
 * filled, and none of its pointers may be called.
 */
#include "cairo_library.h"

#include <dlfcn.h>

namespace zarvel {
namespace {

// `Call` is deduced from the field, so the cast gives the address the signature from cairo's
// header; nothing checks that `name` matches that field.
template <typename Call>
bool Take(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(::dlsym(library, name));
  return *call != nullptr;
}

}  // namespace

bool LoadCairo(CairoLibrary* c) {
  // Never closed: cairo's font caches live as long as the process.
  void* library = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  // A field added to the table needs its own lookup here, or it stays unset while the result is
  // still true.
  return Take(library, "cairo_image_surface_create", &c->image_surface_create) &&
         Take(library, "cairo_surface_status", &c->surface_status) &&
         Take(library, "cairo_surface_write_to_png_stream", &c->surface_write_to_png_stream) &&
         Take(library, "cairo_surface_destroy", &c->surface_destroy) &&
         Take(library, "cairo_create", &c->create) && Take(library, "cairo_destroy", &c->destroy) &&
         Take(library, "cairo_status", &c->status) &&
         Take(library, "cairo_set_source_rgba", &c->set_source_rgba) &&
         Take(library, "cairo_paint", &c->paint) &&
         Take(library, "cairo_set_line_join", &c->set_line_join) &&
         Take(library, "cairo_set_line_cap", &c->set_line_cap) &&
         Take(library, "cairo_set_line_width", &c->set_line_width) &&
         Take(library, "cairo_rectangle", &c->rectangle) && Take(library, "cairo_fill", &c->fill) &&
         Take(library, "cairo_fill_preserve", &c->fill_preserve) &&
         Take(library, "cairo_stroke", &c->stroke) && Take(library, "cairo_move_to", &c->move_to) &&
         Take(library, "cairo_line_to", &c->line_to) &&
         Take(library, "cairo_new_sub_path", &c->new_sub_path) &&
         Take(library, "cairo_arc", &c->arc) &&
         Take(library, "cairo_select_font_face", &c->select_font_face) &&
         Take(library, "cairo_set_font_size", &c->set_font_size) &&
         Take(library, "cairo_show_text", &c->show_text);
}

}  // namespace zarvel
