#pragma once

namespace zarvel {

// GTK 3 shows no icon in its message boxes. From now on every error box
// (wxICON_ERROR) shows the icon theme's stop icon, "dialog-error", to the
// left of its text, as the Windows program's stop box does.
void ShowStopIconInErrorBoxes();

// The name of that icon in the icon theme.
inline constexpr char kStopIconName[] = "dialog-error";

}  // namespace zarvel
