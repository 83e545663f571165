#pragma once

// A Drawing as an SVG document.

#include <string>

#include "drawing.h"

namespace zarvel {

std::string DrawingAsSvg(const Drawing& drawing);

}  // namespace zarvel
