#pragma once

#include <vector>

#include <wx/window.h>

#include "dialog_template.h"

namespace zarvel {

// Gives `dialog` the templates' font, creates `controls` as its children in
// table order (which is also their tab order) and places them and sizes the
// client area by the template, in the dialog's dialog units, widened and
// lowered where a text needs more room in that font (see template_layout.h).
void CreateTemplateDialog(wxWindow& dialog, DialogSize size,
                          const std::vector<ControlTemplate>& controls);

template <std::size_t N>
void CreateTemplateDialog(wxWindow& dialog, DialogSize size,
                          const std::array<ControlTemplate, N>& controls) {
  CreateTemplateDialog(dialog, size,
                       std::vector<ControlTemplate>(controls.begin(), controls.end()));
}

// The least size in pixels `control` needs to show its whole text, as the
// toolkit measures it (through wxWidgets), or 0 x 0 for controls without
// text.
wxSize TextControlMinimum(wxWindow& control);

}  // namespace zarvel
