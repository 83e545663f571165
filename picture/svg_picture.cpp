/*
 * Writes a drawing as one string of SVG, element by element. DrawingAsSvg puts down the
 * background, then rectangles, lines, dots and texts; SVG paints in document order, so later kinds
 * cover earlier ones. The helpers turn numbers, colours and texts into attribute values and
 * content, and no state is kept between calls.
 */
#include "svg_picture.h"

#include <cstdio>

namespace zarvel {
namespace {

// Rounds to one decimal: 12.34 becomes 12.3.
std::string Num(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Leaves alpha out; lines and dots write it beside the colour with Opacity.
std::string Rgb(const Colour& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Maps alpha 0 to 255 onto 0 to 1: 128 gives 0.502.
std::string Opacity(const Colour& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", c.alpha / 255.0);
  return text;
}

// Goes over the source text once, so the ampersand of an entity just written is not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string DrawingAsSvg(const Drawing& d) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(d.width) +
         "\" height=\"" + std::to_string(d.height) + "\" viewBox=\"0 0 " + std::to_string(d.width) +
         " " + std::to_string(d.height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + Rgb(d.background) + "\"/>\n";
  for (const DrawRect& r : d.rects) {
    // `from` has to be the corner with the smaller x and y: the size is `to` minus `from`, and SVG
    // allows no negative width or height.
    svg += "<rect x=\"" + Num(r.from.x) + "\" y=\"" + Num(r.from.y) + "\" width=\"" +
           Num(r.to.x - r.from.x) + "\" height=\"" + Num(r.to.y - r.from.y) + "\" fill=\"" +
           (r.filled ? Rgb(r.fill) : std::string("none")) + "\" stroke=\"" + Rgb(r.stroke) +
           "\"/>\n";
  }
  for (const DrawLines& l : d.lines) {
    if (l.points.size() < 2) continue;
    svg += "<path fill=\"none\" stroke=\"" + Rgb(l.colour) + "\" stroke-opacity=\"" +
           Opacity(l.colour) + "\" stroke-width=\"" + Num(l.width) + "\" d=\"";
    // M moves without drawing and L draws, so a line broken into stretches still fits in one path
    // element.
    ForEachLinePoint(l, [&svg, &l](std::size_t i, bool starts) {
      svg += (starts ? "M" : "L") + Num(l.points[i].x) + " " + Num(l.points[i].y);
    });
    svg += "\"/>\n";
  }
  for (const DrawDot& dot : d.dots) {
    svg += "<circle cx=\"" + Num(dot.at.x) + "\" cy=\"" + Num(dot.at.y) + "\" r=\"" +
           Num(dot.radius) + "\" fill=\"" + Rgb(dot.colour) + "\" fill-opacity=\"" +
           Opacity(dot.colour) + "\"/>\n";
  }
  for (const DrawText& t : d.texts) {
    svg += "<text x=\"" + Num(t.at.x) + "\" y=\"" + Num(t.at.y) + "\" font-size=\"" + Num(t.size) +
           "\" font-family=\"sans-serif\" fill=\"" + Rgb(t.colour) + "\">" + Escaped(t.text) +
           "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace zarvel
