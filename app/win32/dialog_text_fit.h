#pragma once

// Makes the controls of a dialog just made from its template at least as
// large as their texts need in their own fonts at the current DPI, by the
// rule of text_fit_layout.h; the dialog grows with them. Called at
// WM_INITDIALOG, before the dialog is placed on the screen.

#include <windows.h>

#include <string>

namespace zarvel::ui {

// What a control needs beside its text, in pixels at `dpi`: the check
// box's square, and the room around the text of a check box and a button.
int CheckBoxSide(int dpi);
SIZE CheckBoxTextMargin(HDC dc, int dpi);
SIZE PushButtonTextMargin(int dpi);

// The text as a static or button draws it: "&&" is "&", a lone "&" marks
// the next character and is not drawn.
std::wstring DrawnText(const std::wstring& text);

// Resizes and moves the dialog's child controls and the dialog itself;
// true when anything needed more room.
bool FitDialogToTexts(HWND dialog);

}  // namespace zarvel::ui
