#pragma once

// A Drawing as a PNG image, drawn with cairo (Linux; the Windows builds have
// no cairo and draw with GDI).

#include <string>

#include "drawing.h"

namespace zarvel {

// Whether cairo can be loaded to draw a PNG.
bool CairoIsThere();
// The PNG bytes to *png; false where cairo could not draw or encode it.
bool DrawingAsPng(const Drawing& drawing, std::string* png);

}  // namespace zarvel
