#pragma once

// The picture of a program's toolpath in a window of its own beside the
// dialog, drawn with GDI from the picture's list of what to draw, scaled to
// the window and kept in its proportions. GDI draws no transparency: a
// colour's alpha is blended with the white background instead.

#include <windows.h>

#include <string>

#include "drawing.h"

namespace zarvel::ui {

// Opens the window owned by `owner`, or shows `picture` in the one already
// open.
void ShowToolpathWindow(HWND owner, const std::wstring& caption, const Drawing& picture);

}  // namespace zarvel::ui
