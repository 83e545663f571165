#include "text_fit_layout.h"

#include <algorithm>
#include <map>

namespace zarvel::ui {
namespace {

// One control along one axis: its edges in dialog units, the pixels it has
// between them and the pixels it needs.
struct Span {
  int start;
  int end;
  int pixels;
  int need;
};

// Pixels inserted along one axis, keyed by the dialog unit they sit at.
class Insertions {
 public:
  // Pixels inserted at or before `unit`: how far a control there moves.
  int Before(int unit) const {
    int sum = 0;
    for (const auto& [at, pixels] : m_at) {
      if (at > unit) break;
      sum += pixels;
    }
    return sum;
  }
  // Pixels inserted after `start` up to `end`: how much a span grows.
  int Within(int start, int end) const { return Before(end) - Before(start); }
  bool Any() const { return !m_at.empty(); }

  // Inserts pixels at span ends until every span has what it needs.
  void Fit(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.end < b.end; });
    bool changed = true;
    while (changed) {
      changed = false;
      for (const Span& span : spans) {
        const int lacking = span.need - span.pixels - Within(span.start, span.end);
        if (lacking <= 0 || span.end <= span.start) continue;
        m_at[span.end] += lacking;
        changed = true;
      }
    }
  }

 private:
  std::map<int, int> m_at;
};

bool Overlap(const FitBox& a, const FitBox& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// The horizontal span of control i: a label ends where an overlapping
// control to its right begins.
Span HorizontalSpan(const std::vector<FitControl>& controls, std::size_t i) {
  const FitControl& c = controls[i];
  Span span{c.units.x, c.units.x + c.units.cx, c.pixels.cx, c.fixedSize ? 0 : c.needWidth};
  if (!c.isLabel) return span;
  for (std::size_t j = 0; j < controls.size(); ++j) {
    const FitControl& other = controls[j];
    if (j == i || other.units.x <= c.units.x || !Overlap(c.units, other.units)) continue;
    if (other.units.x < span.end) {
      span.end = other.units.x;
      span.pixels = other.pixels.x - c.pixels.x;
    }
  }
  return span;
}

Span VerticalSpan(const FitControl& c) {
  return Span{c.units.y, c.units.y + c.units.cy, c.pixels.cy, c.fixedSize ? 0 : c.needHeight};
}

}  // namespace

FitResult FitControlsToTexts(const std::vector<FitControl>& controls, const FitBox& clientUnits,
                             const FitBox& clientPixels) {
  std::vector<Span> horizontal;
  std::vector<Span> vertical;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    horizontal.push_back(HorizontalSpan(controls, i));
    vertical.push_back(VerticalSpan(controls[i]));
  }
  Insertions x;
  Insertions y;
  x.Fit(horizontal);
  y.Fit(vertical);

  FitResult result;
  for (const FitControl& c : controls) {
    FitBox box = c.pixels;
    box.x += x.Before(c.units.x);
    box.y += y.Before(c.units.y);
    if (!c.fixedSize) {
      box.cx += x.Within(c.units.x, c.units.x + c.units.cx);
      box.cy += y.Within(c.units.y, c.units.y + c.units.cy);
    }
    result.pixels.push_back(box);
  }
  result.clientWidth = clientPixels.cx + x.Before(clientUnits.cx);
  result.clientHeight = clientPixels.cy + y.Before(clientUnits.cy);
  result.changed = x.Any() || y.Any();
  return result;
}

}  // namespace zarvel::ui
