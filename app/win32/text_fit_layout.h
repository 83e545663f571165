#pragma once

// Gives a dialog's controls at least the pixels their texts need, keeping
// the template's order and alignment. Pure geometry: no window is touched.
//
// Where a control needs more pixels than it has, they are inserted at its
// right (bottom) edge, at that edge's place in dialog units: every control
// that begins at or after the edge moves by them, every control that spans
// it grows, and so does the dialog. Edges that line up in dialog units stay
// lined up. Where nothing lacks room, nothing changes, to the pixel.

#include <vector>

namespace zarvel::ui {

struct FitBox {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct FitControl {
  FitBox units;       // where the template puts it, in dialog units
  FitBox pixels;      // where the dialog manager put it, in client pixels
  int needWidth = 0;  // pixels its text needs; 0 where it needs none
  int needHeight = 0;
  bool isLabel = false;    // a label overlapping a control to its right
                           // has room only up to where that control begins
  bool fixedSize = false;  // an icon: moves, never grows
};

struct FitResult {
  std::vector<FitBox> pixels;  // in the order of the controls given
  int clientWidth = 0;
  int clientHeight = 0;
  bool changed = false;  // whether any pixel was inserted
};

// `clientUnits` and `clientPixels` are the dialog's client size (x, y unused).
FitResult FitControlsToTexts(const std::vector<FitControl>& controls, const FitBox& clientUnits,
                             const FitBox& clientPixels);

}  // namespace zarvel::ui
