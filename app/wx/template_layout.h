#pragma once

// Places a dialog template's controls in pixels so that each control gets at
// least the size its text needs in the toolkit's font. The template's order
// and alignment stay: controls whose edges line up in dialog units line up
// in pixels, and a control left of (or above) another stays so. Where a
// control needs more room than its dialog units give, the pixels it lacks
// are inserted at its right (bottom) edge: everything from that edge on
// moves, and whatever spans it, the window included, grows.

#include <functional>
#include <vector>

#include <wx/gdicmn.h>

#include "dialog_template.h"

namespace zarvel {

struct FittedLayout {
  std::vector<wxRect> controls;  // in the order of the template
  wxSize client;
};

// Dialog units to pixels along one axis, as the dialog converts them.
using UnitsToPixels = std::function<int(int)>;

// `minimum[i]` is the least size in pixels control i needs (0 where it needs
// none). Icons stay square. A label whose box overlaps a control to its
// right ends where that control begins.
FittedLayout FitTemplate(DialogSize size, const std::vector<ControlTemplate>& controls,
                         const std::vector<wxSize>& minimum, const UnitsToPixels& toPixelsX,
                         const UnitsToPixels& toPixelsY);

}  // namespace zarvel
