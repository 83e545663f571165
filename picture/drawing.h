#pragma once

// A picture as a list of what to draw, free of any drawing library: each
// back end (cairo's PNG, SVG text, wxWidgets' and GDI's device contexts)
// draws the same list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvel {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint8_t alpha = 255;
};

struct DrawPoint {
  float x = 0;
  float y = 0;
};

// Lines through the points, in order; a run starts again at each index in
// `breaks`.
struct DrawLines {
  Colour colour;
  float width = 1;
  std::vector<DrawPoint> points;
  std::vector<std::uint32_t> breaks;
};

// Calls each(i, starts) for every point of `lines` in order, `starts` true
// where a run begins: at the first point and at each break.
template <typename Each>
void ForEachLinePoint(const DrawLines& lines, Each each) {
  std::size_t nextBreak = 0;
  for (std::size_t i = 0; i < lines.points.size(); ++i) {
    const bool starts = i == 0 || (nextBreak < lines.breaks.size() && lines.breaks[nextBreak] == i);
    while (nextBreak < lines.breaks.size() && lines.breaks[nextBreak] <= i) ++nextBreak;
    each(i, starts);
  }
}

struct DrawDot {
  DrawPoint at;
  float radius = 2;
  Colour colour;
};

struct DrawText {
  DrawPoint at;  // the start of its baseline
  float size = 12;
  Colour colour;
  std::string text;  // UTF-8
};

struct DrawRect {
  DrawPoint from;
  DrawPoint to;
  Colour stroke;
  Colour fill;
  bool filled = false;
};

struct Drawing {
  int width = 0;
  int height = 0;
  Colour background{255, 255, 255, 255};
  // Drawn in this order: rectangles, lines, dots, texts.
  std::vector<DrawRect> rects;
  std::vector<DrawLines> lines;
  std::vector<DrawDot> dots;
  std::vector<DrawText> texts;
};

}  // namespace zarvel
