#pragma once

// The two dialog templates of the program, control by control, with
// positions and sizes in dialog units as the Windows resource script has
// them. The GTK dialogs are built from these tables.

#include <array>

namespace zarvel {

enum class ControlKind {
  kPushButton,
  kDefPushButton,
  kLabel,
  kLabelNoPrefix,  // '&' shows as itself instead of marking a mnemonic
  kEdit,           // read-only: its text can be selected and copied, never typed
  kCheckBox,
  kIcon,
};

struct ControlTemplate {
  int id;  // IDC_STATIC for controls nobody addresses
  ControlKind kind;
  const char* text;  // UTF-8; empty for edit fields and icons
  int x, y, cx, cy;  // dialog units
};

struct DialogSize {
  int cx, cy;  // dialog units
};

// IDD_ZARVEL_DIALOG, in tab order.
inline constexpr DialogSize kMainDialogSize{214, 127};
extern const std::array<ControlTemplate, 14> kMainDialogControls;

// IDD_ABOUTBOX. Its OK button carries the toolkit's own OK identifier.
inline constexpr DialogSize kAboutBoxSize{163, 72};
extern const std::array<ControlTemplate, 6> kAboutBoxControls;

// The dialogs' font size in points.
inline constexpr int kDialogFontPoints = 9;

}  // namespace zarvel
