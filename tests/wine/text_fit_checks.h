#pragma once

// Whether the texts of a window's controls are shown whole: each static
// text, check box and button measured in its own font (GetTextExtentPoint32,
// or DrawText for a text that wraps) against the room its rectangle leaves.

#include <windows.h>

#include <string>

#include "check_log.h"

namespace zarvel::wine_test {

// The font the dialog manager gives the controls of dialog template
// `templateId` of the program at `exePath`, here and now: a process cannot
// read another's font, so a hidden twin of the dialog is made from the
// program's own template and asked.
bool TemplateFont(const std::wstring& exePath, int templateId, LOGFONTW* font);
// The font of message boxes.
bool MessageBoxFont(LOGFONTW* font);

// One check per text control of `window`, named "`what`: text", measured in
// `font`; notes the font and the DPI first.
void ExpectTextsFit(HWND window, const LOGFONTW& font, CCheckLog& log, const std::string& what);

}  // namespace zarvel::wine_test
