#pragma once

// The picture of a program's toolpath: from above (X/Y) on the left, the
// tool's height along the program on the right; removed lifts in green,
// kept (risky) lifts in red with their line numbers, the rest faint.

#include <string>

#include "drawing.h"
#include "toolpath.h"

namespace zarvel {

// The texts of a picture, in the language of the front end that shows it.
struct PictureWords {
  std::string fromAbove = "toolpath from above (X/Y)";
  std::string heights = "tool height (Z) along the program";
  std::string removed = "removed lifts";
  std::string kept = "kept risky lifts";
  std::string line = "line";  // before a lift's line number
};

inline constexpr int kPictureWidth = 1600;
inline constexpr int kPictureHeight = 820;
// The kept lifts named by their lines in the picture; the rest are dots.
inline constexpr std::size_t kNamedKeptLifts = 30;

// `title` (the program's name) goes at the top.
Drawing LayoutPicture(const Toolpath& toolpath, const std::string& title, const PictureWords& words,
                      int width = kPictureWidth, int height = kPictureHeight);

}  // namespace zarvel
