#include "picture_layout.h"

#include <algorithm>
#include <cmath>

namespace zarvel {
namespace {

const Colour kFeed{90, 110, 140, 90};
const Colour kRapid{150, 150, 150, 60};
const Colour kHeight{90, 110, 140, 150};
const Colour kRemoved{0, 150, 70, 220};
const Colour kKept{215, 25, 30, 255};
const Colour kInk{40, 40, 40, 255};
const Colour kFrame{190, 190, 190, 255};

// Maps a rectangle of the program's units onto one of the picture's.
struct Frame {
  float left, top, width, height;  // on the picture
  double minU, minV, scaleU, scaleV;

  DrawPoint At(double u, double v) const {
    return {static_cast<float>(left + (u - minU) * scaleU),
            static_cast<float>(top + height - (v - minV) * scaleV)};
  }
};

// The X/Y view keeps the path's proportions.
Frame FromAbove(const Toolpath& t, float left, float top, float size) {
  const double spanX = std::max<double>(t.maxX - t.minX, 1e-3);
  const double spanY = std::max<double>(t.maxY - t.minY, 1e-3);
  const double scale = size / std::max(spanX, spanY);
  Frame frame{left, top, size, size, t.minX, t.minY, scale, scale};
  // Centred in the square.
  frame.left += static_cast<float>((size - spanX * scale) / 2);
  frame.top -= static_cast<float>((size - spanY * scale) / 2);
  return frame;
}

void AddFrame(Drawing* d, float left, float top, float width, float height) {
  d->rects.push_back({{left, top}, {left + width, top + height}, kFrame, {}, false});
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The view from above in the square at `left`, `top`: feed and rapid
// moves, a dot per lift, the first kept lifts' lines, and the extent.
void LayoutFromAbove(const Toolpath& t, float left, float top, float size, Drawing* d) {
  const Frame above = FromAbove(t, left, top, size);
  DrawLines feed{kFeed, 1, {}, {}};
  DrawLines rapid{kRapid, 1, {}, {}};
  // Runs of moves of one kind as one line each.
  DrawLines* run = nullptr;
  for (std::size_t i = 1; i < t.path.size(); ++i) {
    const PathPoint& a = t.path[i - 1];
    const PathPoint& b = t.path[i];
    if (b.jump) {
      run = nullptr;
      continue;
    }
    DrawLines* into = b.rapid ? &rapid : &feed;
    if (into != run) {
      into->breaks.push_back(static_cast<std::uint32_t>(into->points.size()));
      into->points.push_back(above.At(a.x, a.y));
      run = into;
    }
    into->points.push_back(above.At(b.x, b.y));
  }
  d->lines.push_back(std::move(rapid));
  d->lines.push_back(std::move(feed));
  for (const LiftMark& lift : t.removed)
    d->dots.push_back({above.At(lift.x, lift.y), 2.5F, kRemoved});
  for (const LiftMark& lift : t.kept) d->dots.push_back({above.At(lift.x, lift.y), 4, kKept});
  for (std::size_t i = 0; i < t.kept.size() && i < kNamedKeptLifts; ++i) {
    const LiftMark& lift = t.kept[i];
    const DrawPoint at = above.At(lift.x, lift.y);
    d->texts.push_back({{at.x + 6, at.y - 4}, 11, kKept, std::to_string(lift.line)});
  }
  d->texts.push_back({{left, top + size + 25},
                      11,
                      kInk,
                      "X " + Number(t.minX) + " .. " + Number(t.maxX) + ", Y " + Number(t.minY) +
                          " .. " + Number(t.maxY)});
}

// Each lift's spike in the chart of heights, from the tool's height before
// it up to the safe height, as one line of `colour` and `width`.
DrawLines LiftSpikes(const Toolpath& t, const Frame& chart, const std::vector<LiftMark>& lifts,
                     Colour colour, float width) {
  DrawLines spikes{colour, width, {}, {}};
  for (const LiftMark& lift : lifts) {
    spikes.breaks.push_back(static_cast<std::uint32_t>(spikes.points.size()));
    // Where the height before is not known, from the lowest.
    spikes.points.push_back(chart.At(lift.line, lift.zKnown ? lift.zBefore : t.minZ));
    spikes.points.push_back(chart.At(lift.line, lift.zSafe));
  }
  return spikes;
}

// The chart of the tool's height along the program in the box at `left`,
// `top`: the height profile, a spike per lift, the first kept lifts'
// lines, and the extent.
void LayoutHeights(const Toolpath& t, const PictureWords& words, float left, float top,
                   float chartWidth, float size, Drawing* d) {
  float high = t.maxZ;
  for (const LiftMark& lift : t.kept) high = std::max(high, lift.zSafe);
  for (const LiftMark& lift : t.removed) high = std::max(high, lift.zSafe);
  const double spanZ = std::max<double>(high - t.minZ, 1e-3);
  const Frame chart{left,
                    top + 10,
                    chartWidth,
                    size - 20,
                    1,
                    t.minZ,
                    chartWidth / std::max<double>(t.lines, 1),
                    (size - 20) / spanZ};
  DrawLines profile{kHeight, 1, {}, {}};
  for (const HeightColumn& column : t.heights) {
    const double line = column.firstLine + (t.linesPerColumn - 1) / 2.0;
    profile.points.push_back(chart.At(line, column.high));
    if (column.low != column.high) profile.points.push_back(chart.At(line, column.low));
  }
  d->lines.push_back(std::move(profile));
  // Many lifts side by side would hide the profile: they are fainter.
  Colour removedSpike = kRemoved;
  if (t.removed.size() > 100) removedSpike.alpha = 70;
  d->lines.push_back(
      LiftSpikes(t, chart, t.removed, removedSpike, t.removed.size() > 100 ? 1.0F : 2.0F));
  d->lines.push_back(LiftSpikes(t, chart, t.kept, kKept, 2));
  for (std::size_t i = 0; i < t.kept.size() && i < kNamedKeptLifts; ++i) {
    const LiftMark& lift = t.kept[i];
    const DrawPoint at = chart.At(lift.line, lift.zSafe);
    d->texts.push_back({{at.x + 3, at.y + 12 + static_cast<float>(i % 3) * 12},
                        11,
                        kKept,
                        std::to_string(lift.line)});
  }
  d->texts.push_back({{left, top + size + 25},
                      11,
                      kInk,
                      words.line + " 1 .. " + std::to_string(t.lines) + ", Z " + Number(t.minZ) +
                          " .. " + Number(high)});
}

}  // namespace

Drawing LayoutPicture(const Toolpath& t, const std::string& title, const PictureWords& words,
                      int width, int height) {
  Drawing d;
  d.width = width;
  d.height = height;
  const float margin = 40;
  const float top = 70;
  const float size = static_cast<float>(height) - top - margin;
  d.texts.push_back({{margin, 30}, 18, kInk, title});

  // From above.
  AddFrame(&d, margin, top, size, size);
  d.texts.push_back({{margin, top - 10}, 13, kInk, words.fromAbove});
  if (t.anyXY) LayoutFromAbove(t, margin, top, size, &d);

  // The tool's height along the program.
  const float left = margin * 2 + size;
  const float chartWidth = static_cast<float>(width) - left - margin;
  AddFrame(&d, left, top, chartWidth, size);
  d.texts.push_back({{left, top - 10}, 13, kInk, words.heights});
  if (t.anyZ && t.lines > 0) LayoutHeights(t, words, left, top, chartWidth, size, &d);

  // The key.
  const float keyX = static_cast<float>(width) - 420;
  d.dots.push_back({{keyX, 24}, 4, kRemoved});
  d.texts.push_back(
      {{keyX + 10, 29}, 13, kInk, words.removed + ": " + std::to_string(t.removedCount)});
  d.dots.push_back({{keyX + 200, 24}, 4, kKept});
  d.texts.push_back({{keyX + 210, 29}, 13, kInk, words.kept + ": " + std::to_string(t.keptCount)});
  return d;
}

}  // namespace zarvel
