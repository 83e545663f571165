#pragma once

namespace zarvel {

// GTK 3 shows no icon in its message boxes. From now on every error box
// (wxICON_ERROR) shows the icon theme's stop icon, "dialog-error", and every
// warning box (wxICON_WARNING) its warning icon, "dialog-warning", to the
// left of its text, as the Windows program's boxes do.
void ShowBoxIcons();

// The names of those icons in the icon theme.
inline constexpr char kStopIconName[] = "dialog-error";
inline constexpr char kWarningIconName[] = "dialog-warning";

}  // namespace zarvel
