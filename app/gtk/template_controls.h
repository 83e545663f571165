#pragma once

#include <wx/window.h>

#include "dialog_template.h"

namespace zarvel {

// Sets `dialog`'s font to the templates' font and its client area to `size`
// dialog units of that font.
void ApplyTemplateFrame(wxWindow& dialog, DialogSize size);

// Creates the control `control` describes as a child of `dialog`, at its
// place and size in the dialog's dialog units. Children are created in
// table order, which is also their tab order.
wxWindow* CreateTemplateControl(wxWindow& dialog, const ControlTemplate& control);

}  // namespace zarvel
