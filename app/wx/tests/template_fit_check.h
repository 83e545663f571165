#pragma once

#include <vector>

#include <wx/dialog.h>

#include "dialog_template.h"

namespace zarvel::test {

// Checks a dialog on screen built from a template, in the font and at the
// scale GTK uses now: its controls in table order with their IDs and texts;
// the template's order and alignment kept (edges that line up in dialog
// units line up in pixels, and an edge left of or above another stays so);
// no control smaller than its dialog units; every text whole (the GTK label
// showing it gets at least its minimum size and the text's extent, and each
// control at least GTK's minimum width); no two controls overlapping; all
// inside the client area, which is at least the template's; icons square
// with a bitmap of their size.
void ExpectFitsItsTemplate(wxDialog& dialog, DialogSize size,
                           const std::vector<ControlTemplate>& controls);

template <std::size_t N>
void ExpectFitsItsTemplate(wxDialog& dialog, DialogSize size,
                           const std::array<ControlTemplate, N>& controls) {
  ExpectFitsItsTemplate(dialog, size,
                        std::vector<ControlTemplate>(controls.begin(), controls.end()));
}

}  // namespace zarvel::test
