/*
 * Turns a template's boxes, given in dialog units, into pixel rectangles. FitTemplate first trims
 * overlapping labels, then describes each control as one span per axis and lets an AxisMap for
 * each axis insert pixels until the spans are long enough. Rectangles and the client size are read
 * from the maps only after both fits, because an insertion shifts every coordinate from its
 * position on.
 */
#include "template_layout.h"

#include <algorithm>
#include <map>

namespace zarvel {
namespace {

// One axis of a control in dialog units, and the pixels it needs there.
struct Span {
  int start;
  int length;
  int minimum;
};

// Dialog units to pixels along one axis, with the pixels inserted so far.
class AxisMap {
 public:
  explicit AxisMap(const UnitsToPixels& toPixels) : m_toPixels(toPixels) {}

  int operator()(int units) const {
    // An insertion at a unit counts for that unit too, so it moves a span's end but not its start.
    // With 2 pixels per unit, a span from 10 to 30 that needs 50 pixels has 40; inserting 10 at
    // unit 30 maps 30 to 70 and leaves 10 at 20.
    int pixels = m_toPixels(units);
    for (const auto& [at, extra] : m_inserted) {
      if (at > units) break;
      pixels += extra;
    }
    return pixels;
  }
  int Length(const Span& span) const {
    return (*this)(span.start + span.length) - (*this)(span.start);
  }

  // Inserts pixels until every span has its minimum.
  void Fit(std::vector<Span> spans) {
    // Going by right edges lets a wide span count the pixels already inserted inside it before it
    // asks for more. Insertions never shorten a span, so a fitted one stays fitted.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start + a.length < b.start + b.length; });
    bool changed = true;
    while (changed) {
      changed = false;
      for (const Span& span : spans) {
        const int lacking = span.minimum - Length(span);
        if (lacking <= 0) continue;
        m_inserted[span.start + span.length] += lacking;
        changed = true;
      }
    }
  }

 private:
  const UnitsToPixels& m_toPixels;
  std::map<int, int> m_inserted;  // dialog unit -> pixels inserted there
};

bool Overlap(const ControlTemplate& a, const ControlTemplate& b) {
  // The comparisons are strict, so boxes that only touch do not overlap: one from 10 to 30 is
  // clear of one starting at 30.
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool IsLabel(ControlKind kind) {
  return kind == ControlKind::kLabel || kind == ControlKind::kLabelNoPrefix;
}

// Labels end where an overlapping control to their right begins.
std::vector<ControlTemplate> WithoutLabelOverlaps(std::vector<ControlTemplate> controls) {
  for (ControlTemplate& label : controls) {
    if (!IsLabel(label.kind)) continue;
    for (const ControlTemplate& other : controls) {
      if (&other != &label && other.x > label.x && Overlap(label, other)) {
        // The shortened width is used by the later tests, so the nearest overlapping control wins
        // in whatever order they come. A label at 10 with width 60 and controls at 50 and 30
        // shrinks to 40, then to 20. The width stays positive because `other` starts further
        // right.
        label.cx = other.x - label.x;
      }
    }
  }
  return controls;
}

}  // namespace

FittedLayout FitTemplate(DialogSize size, const std::vector<ControlTemplate>& original,
                         const std::vector<wxSize>& minimum, const UnitsToPixels& toPixelsX,
                         const UnitsToPixels& toPixelsY) {
  const std::vector<ControlTemplate> controls = WithoutLabelOverlaps(original);
  AxisMap x(toPixelsX);
  AxisMap y(toPixelsY);
  std::vector<Span> horizontal;
  std::vector<Span> vertical;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate& c = controls[i];
    // Controls beyond the end of `minimum` need nothing.
    wxSize need = i < minimum.size() ? minimum[i] : wxSize();
    if (c.kind == ControlKind::kIcon) {
      // The largest of the four lengths becomes the need on both axes, so neither direction is cut
      // short.
      const int side = std::max({need.x, need.y, toPixelsX(c.cx), toPixelsY(c.cy)});
      need = wxSize(side, side);
    }
    horizontal.push_back({c.x, c.cx, need.x});
    vertical.push_back({c.y, c.cy, need.y});
  }
  x.Fit(horizontal);
  y.Fit(vertical);

  FittedLayout layout;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Fit sorts its own copy of the spans, so index i still belongs to control i here.
    wxRect rect(x(controls[i].x), y(controls[i].y), x.Length(horizontal[i]), y.Length(vertical[i]));
    if (controls[i].kind == ControlKind::kIcon) {
      // Pixels inserted for other controls may have stretched one axis more; the smaller side fits
      // inside both, so 48 x 40 becomes 40 x 40.
      rect.width = rect.height = std::min(rect.width, rect.height);
    }
    layout.controls.push_back(rect);
  }
  layout.client = wxSize(x(size.cx), y(size.cy));
  return layout;
}

}  // namespace zarvel
