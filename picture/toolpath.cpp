/*
 * Turns the bytes of a program into a thinned path, a height profile and lift marks. Feed cuts the
 * blocks into lines; Line runs each through the machine state, then marks a lift, moves X and Y
 * and records the height, in that order. MoveXY works out the new position and sends straight
 * moves and arcs to AddPoint, which calls Rethin when the path is full. The steps share m_path,
 * the position and the line count, so blocks must come in program order, with Finish last, as it
 * moves the path out.
 */
#include "toolpath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace zarvel {
namespace {

// GcodeNumber::micro counts millionths: 12500000 times this is 12.5.
constexpr double kMm = 1e-6;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

void FindXY(const unsigned char* p, const unsigned char* end, GcodeNumber* x, GcodeNumber* y) {
  GcodeNumber i, j;
  FindAxisWords(p, end, x, y, &i, &j);
}

// All four outputs are written, so none may be null. A word that comes twice overwrites the first:
// "X1X2" gives 2.
void FindAxisWords(const unsigned char* p, const unsigned char* end, GcodeNumber* x, GcodeNumber* y,
                   GcodeNumber* i, GcodeNumber* j) {
  *x = *y = *i = *j = GcodeNumber();
  while (p < end) {
    const unsigned char c = *p++;
    if (c == '(') {
      while (p < end && *p != ')') ++p;
      // Steps over the ")"; an unclosed comment has already run to `end`.
      if (p < end) ++p;
      continue;
    }
    if (c == ';' || c == '\'') return;
    // Clearing bit 0x20 folds lower case into upper: 'x' (0x78) becomes 'X' (0x58).
    const unsigned char upper = static_cast<unsigned char>(c & 0xDF);
    GcodeNumber* const word = upper == 'X'   ? x
                              : upper == 'Y' ? y
                              : upper == 'I' ? i
                              : upper == 'J' ? j
                                             : nullptr;
    // Other letters and their digits pass through here one byte at a time.
    if (word == nullptr) continue;
    // The number: sign, digits and point, blanks between them ignored.
    unsigned char number[32];
    std::size_t length = 0;
    while (p < end && length < sizeof number) {
      const unsigned char d = *p;
      // "X1 0.5" is gathered as "10.5".
      if (IsBlank(d)) {
        ++p;
        continue;
      }
      // The byte that ends the number is not consumed, so in "X1Y2" the outer loop still meets the
      // Y.
      if (!((d >= '0' && d <= '9') || d == '.' || d == '-' || d == '+')) break;
      number[length++] = d;
      ++p;
    }
    *word = ReadCompactNumber(number, number + length);
  }
}

// Splits the checks into two arrays that share an index, which m_nextLift walks. Line compares
// only the next entry, so the line numbers must ascend without duplicates; one that is passed over
// would block all later lifts.
ToolpathRecorder::ToolpathRecorder(const LiftChecks& checks, bool removeRisky)
    : m_removeRisky(removeRisky) {
  m_liftLines.reserve(checks.size());
  m_liftKinds.reserve(checks.size());
  for (const LiftCheck check : checks) {
    m_liftLines.push_back(check.line);
    m_liftKinds.push_back(check.kind);
  }
}

void ToolpathRecorder::Feed(const unsigned char* data, std::size_t size) {
  const unsigned char* p = data;
  const unsigned char* const end = data + size;
  while (p < end) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
    // No LF left in this block: the rest waits in m_partial for the next call.
    if (lf == nullptr) {
      m_partial.append(reinterpret_cast<const char*>(p), end - p);
      return;
    }
    if (m_partial.empty()) {
      Line(p, lf);
    } else {
      // The LF is copied too, because Line lets the quick reader see the byte at `end`.
      m_partial.append(reinterpret_cast<const char*>(p), lf + 1 - p);
      const auto* line = reinterpret_cast<const unsigned char*>(m_partial.data());
      Line(line, line + m_partial.size() - 1);
      m_partial.clear();
    }
    p = lf + 1;
  }
}

Toolpath ToolpathRecorder::Finish() {
  // The added LF gives Line the byte it expects at `end`. A program that ends in LF has nothing
  // left here, so no empty line is counted.
  if (!m_partial.empty()) {  // the last line, without its LF
    m_partial += '\n';
    const auto* line = reinterpret_cast<const unsigned char*>(m_partial.data());
    Line(line, line + m_partial.size() - 1);
    m_partial.clear();
  }
  m_path.lines = m_line;
  return std::move(m_path);
}

// `end` is the line's LF.
void ToolpathRecorder::Line(const unsigned char* begin, const unsigned char* end) {
  ++m_line;
  // The check's reader: compact lines the quick way, any other word by word.
  const GcodeLine* line = nullptr;
  const unsigned char* lineEnd = nullptr;
  // The quick reading counts only if it stops at exactly this line's LF.
  if (ReadCompactLine(begin, end + 1, &m_compact, &lineEnd) && lineEnd == end) {
    line = &m_compact;
  } else {
    m_reader.Read(begin, end);
    line = &m_reader.Finish();
  }
  const bool lift = m_nextLift < m_liftLines.size() && m_liftLines[m_nextLift] == m_line;
  // Taken before RunLine changes the state, as the mark needs the height the tool had before the
  // lift.
  const Height before = m_state.z;
  LineCodes codes;
  SortCodes(*line, &codes);
  RunLine(&m_state, *line, codes);
  if (lift) {
    // Height::Top() counts as not known; the mark then carries the safe height in zBefore as well.
    const bool known = before.known && !(before == Height::Top());
    const float safe = line->z.ok ? static_cast<float>(line->z.micro * kMm) : 0;
    // Called before MoveXY, so the mark stands where the tool was before any X or Y move on this
    // line.
    MarkLift(known ? static_cast<float>(before.micro * kMm) : safe, known, safe);
  }
  // X and Y move where the line names them and its axis words are a move
  // (an arc's centre alone makes a full circle).
  const bool arc = (m_state.motions & 0xC) != 0 && (m_state.motions & 0x3) == 0;
  const std::uint32_t moveWords = LetterMask(arc ? "XYIJR" : "XY");
  if (line->HasAny(moveWords) && !codes.axesAreData && !codes.reference) {
    MoveXY(begin, end, *line);
  }
  // Done on lines without a Z word too, so long stretches at one height still get their columns.
  if (m_state.z.known && !(m_state.z == Height::Top())) {
    AddHeight(m_line, static_cast<float>(m_state.z.micro * kMm));
  }
}

void ToolpathRecorder::MoveXY(const unsigned char* begin, const unsigned char* end,
                              const GcodeLine& line) {
  GcodeNumber x, y, i, j;
  FindAxisWords(begin, end, &x, &y, &i, &j);
  const bool incremental = m_state.incremental == Mode::kOn;
  // Read before the loop below changes the flags: an arc needs a true starting point.
  const bool wasKnown = m_xKnown && m_yKnown && m_started;
  const double fromX = m_x, fromY = m_y;
  bool jump = false;
  for (auto [word, value, known] :
       {std::tuple{x, &m_x, &m_xKnown}, std::tuple{y, &m_y, &m_yKnown}}) {
    if (!word.ok) continue;
    if (incremental) {
      *value += word.micro * kMm;
      // The axis has never had an absolute value, so the step has no known start. The flag stays
      // false, and further steps on this axis jump too until an absolute word comes.
      if (!*known) jump = true;
    } else {
      *value = word.micro * kMm;
      *known = true;
    }
  }
  const std::uint8_t motions = m_state.motions;
  // The motions are bits: 1 is a rapid, 4 a clockwise and 8 a counter-clockwise arc. A mix such as
  // 5 is neither rapid nor arc and is drawn as a straight move.
  const bool rapid = (motions & 1) != 0 && (motions & 0xE) == 0;
  const bool clockwise = motions == 4;
  // The plane is in tenths, so 170 is G17. Arcs in other planes, or without a known start, fall
  // through to a straight move.
  if ((motions == 4 || motions == 8) && m_state.plane == 170 && wasKnown && !jump) {
    const Arc arc{fromX, fromY, m_x, m_y, clockwise};
    if (i.ok || j.ok) {
      AddArc(arc, fromX + (i.ok ? i.micro * kMm : 0), fromY + (j.ok ? j.micro * kMm : 0));
      return;
    }
    if (line.Has('R') && line.r.ok) {
      AddArcOfRadius(arc, line.r.micro * kMm);
      return;
    }
  }
  // The first point is marked as a jump, since no path leads to it.
  AddPoint(static_cast<float>(m_x), static_cast<float>(m_y), rapid, jump || !m_started);
  m_started = true;
}

// An arc around (centreX, centreY), as points every 10 degrees at most; the
// same start and end make a full circle.
void ToolpathRecorder::AddArc(const Arc& arc, double centreX, double centreY) {
  constexpr double kPi = 3.14159265358979323846;
  const double from = std::atan2(arc.fromY - centreY, arc.fromX - centreX);
  // The difference of two angles may point the wrong way round, so the loops shift it by whole
  // turns: clockwise from 0 to 90 degrees turns +90 into -270. Equal ends give 0, which becomes a
  // full turn.
  double sweep = std::atan2(arc.toY - centreY, arc.toX - centreX) - from;
  if (arc.clockwise) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  // A sweep of 95 degrees takes 10 steps of 9.5 degrees.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 18))));
  // Each point is the last turned by one step: one sine and cosine an arc.
  const double cosStep = std::cos(sweep / steps);
  const double sinStep = std::sin(sweep / steps);
  double dx = arc.fromX - centreX;
  double dy = arc.fromY - centreY;
  for (int k = 1; k < steps; ++k) {
    // Held apart because the next line still needs the old dx.
    const double turned = dx * cosStep - dy * sinStep;
    dy = dx * sinStep + dy * cosStep;
    dx = turned;
    AddPoint(static_cast<float>(centreX + dx), static_cast<float>(centreY + dy), false, false);
  }
  // The end comes from the program, not from the turning, so rounding does not carry into the next
  // move.
  AddPoint(static_cast<float>(arc.toX), static_cast<float>(arc.toY), false, false);
}

// An arc given by its radius: the centre on the side the direction says, and
// beyond the chord for a negative radius (more than half a circle). Too short
// a radius for the chord draws the chord.
void ToolpathRecorder::AddArcOfRadius(const Arc& arc, double radius) {
  const double dx = arc.toX - arc.fromX, dy = arc.toY - arc.fromY;
  const double chord = std::hypot(dx, dy);
  const double half = chord / 2;
  // This also keeps the division by the chord and the square root below valid.
  if (chord == 0 || std::fabs(radius) < half) {
    AddPoint(static_cast<float>(arc.toX), static_cast<float>(arc.toY), false, false);
    return;
  }
  // From the chord's middle, along its normal to the left of the move for a
  // counter-clockwise arc of less than half a circle.
  double along = std::sqrt(radius * radius - half * half);
  // From (0, 0) to (6, 0) with R5, half is 3 and `along` is 4. Counter-clockwise the centre is (3,
  // 4), clockwise (3, -4), and clockwise with R-5 it is (3, 4) again.
  if (arc.clockwise != (radius < 0)) along = -along;
  const double centreX = arc.fromX + dx / 2 - dy / chord * along;
  const double centreY = arc.fromY + dy / 2 + dx / chord * along;
  AddArc(arc, centreX, centreY);
}

void ToolpathRecorder::AddPoint(float x, float y, bool rapid, bool jump) {
  Toolpath& t = m_path;
  if (!t.anyXY) {
    t.minX = t.maxX = x;
    t.minY = t.maxY = y;
    t.anyXY = true;
  }
  // The extent grows before the thinning, so points left out below still count in it.
  t.minX = std::min(t.minX, x);
  t.maxX = std::max(t.maxX, x);
  t.minY = std::min(t.minY, y);
  t.maxY = std::max(t.maxY, y);
  // A jump is kept however near it lies, or the gap before it would be lost. At tolerance 0 only a
  // repeated position is dropped.
  if (!t.path.empty() && !jump) {
    const PathPoint& last = t.path.back();
    if (std::fabs(last.x - x) <= t.tolerance && std::fabs(last.y - y) <= t.tolerance) return;
  }
  t.path.push_back({x, y, rapid, jump});
  if (t.path.size() >= kMaxPathPoints) Rethin();
}

// The tolerance grows with the extent until the points kept fit in half (or
// only the points where the path starts again are left).
void ToolpathRecorder::Rethin() {
  Toolpath& t = m_path;
  // The floor of 1e-3 lets the tolerance grow even when the extent is 0; otherwise the loop could
  // go on forever.
  const double extent = std::max<double>({t.maxX - t.minX, t.maxY - t.minY, 1e-3});
  while (t.path.size() > kMaxPathPoints / 2 && t.tolerance <= extent) {
    // With an extent of 300 the first pass uses 0.1, then 0.2, 0.4 and so on.
    t.tolerance = std::max(t.tolerance * 2, extent / 3000);
    std::vector<PathPoint> kept;
    kept.reserve(t.path.size());
    for (const PathPoint& point : t.path) {
      if (!kept.empty() && !point.jump && std::fabs(kept.back().x - point.x) <= t.tolerance &&
          std::fabs(kept.back().y - point.y) <= t.tolerance) {
        continue;
      }
      kept.push_back(point);
    }
    t.path.swap(kept);
  }
}

void ToolpathRecorder::AddHeight(std::uint32_t line, float z) {
  Toolpath& t = m_path;
  if (!t.anyZ) {
    t.minZ = t.maxZ = z;
    t.anyZ = true;
  }
  t.minZ = std::min(t.minZ, z);
  t.maxZ = std::max(t.maxZ, z);
  const std::uint32_t first = (line - 1) / t.linesPerColumn * t.linesPerColumn + 1;
  if (t.heights.empty() || t.heights.back().firstLine != first) {
    t.heights.push_back({first, z, z, true});
  } else {
    HeightColumn& column = t.heights.back();
    column.low = std::min(column.low, z);
    column.high = std::max(column.high, z);
  }
  if (t.heights.size() <= kMaxHeightColumns) return;
  // Twice as many lines a column: neighbours merge.
  t.linesPerColumn *= 2;
  std::vector<HeightColumn> merged;
  for (const HeightColumn& column : t.heights) {
    const std::uint32_t start = (column.firstLine - 1) / t.linesPerColumn * t.linesPerColumn + 1;
    if (!merged.empty() && merged.back().firstLine == start) {
      merged.back().low = std::min(merged.back().low, column.low);
      merged.back().high = std::max(merged.back().high, column.high);
    } else {
      merged.push_back({start, column.low, column.high, true});
    }
  }
  t.heights.swap(merged);
}

void ToolpathRecorder::MarkLift(float zBefore, bool zKnown, float zSafe) {
  const LiftRisk kind = m_liftKinds[m_nextLift];
  const bool removed = IsPlain(kind) || m_removeRisky;
  LiftMark mark{static_cast<float>(m_x),
                static_cast<float>(m_y),
                zBefore,
                zSafe,
                zKnown,
                m_line,
                kind,
                removed};
  // Moves on to the next check, which Line now waits for.
  ++m_nextLift;
  Toolpath& t = m_path;
  if (!removed) {
    // Counts on past kMaxKeptMarks, while the marks stop there.
    ++t.keptCount;
    if (t.kept.size() < kMaxKeptMarks) t.kept.push_back(mark);
    return;
  }
  ++t.removedCount;
  // Evenly spread: every stride-th, the stride doubling when they fill up.
  if (m_removedSeen++ % m_removedStride != 0) return;
  t.removed.push_back(mark);
  if (t.removed.size() < kMaxRemovedMarks) return;
  // Every second mark goes, leaving those at multiples of the new stride: after marks 0 to 19999,
  // the even ones stay and number 20000 is the next taken.
  m_removedStride *= 2;
  std::vector<LiftMark> half;
  for (std::size_t i = 0; i < t.removed.size(); i += 2) half.push_back(t.removed[i]);
  t.removed.swap(half);
}

}  // namespace zarvel
