#pragma once

// A Drawing as a PNG image, drawn with cairo (Linux; the Windows builds have
// no cairo and draw with GDI).

#include <string>

#include "drawing.h"

namespace zarvel {

enum class PngOutcome { kDrawn, kNoCairo, kFailed };

// The PNG bytes to *png (kDrawn); kNoCairo where cairo cannot be loaded,
// kFailed where it could not draw or encode it.
PngOutcome DrawingAsPng(const Drawing& drawing, std::string* png);

}  // namespace zarvel
