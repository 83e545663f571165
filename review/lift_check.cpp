/*
 * Walks the decided bytes of a program once and gives each lift in it a risk. Advance feeds Step
 * byte by byte; Step sorts the bytes by zone, and program lines and Z lines share one word reader,
 * which is reset where each ends. A lift whose Z line names no other axis waits until a later line
 * moves, and that line settles every waiting lift at once. Finish comes after the last Advance, to
 * close a last line that has no LF.
 */
#include "lift_check.h"

#include <algorithm>

namespace zarvel {
namespace {

constexpr std::uint32_t kMoveAxes = LetterMask("XYZ");
constexpr std::uint32_t kAcrossAxes = LetterMask("XY");
// The axes whose target a lift's Z line takes along into the comment.
constexpr std::uint32_t kLostAxes = LetterMask("XYABCUVW");

// The kind of a lift whose next move runs under `motion`.
LiftRisk KindOfMove(int motion, bool across) {
  // The arc test comes first, so a Z-only move under G2 is arc-mode and not plain.
  if (motion == 2 || motion == 3) return LiftRisk::kArcMode;
  if (!across) return LiftRisk::kPlain;
  return motion == 0 ? LiftRisk::kRapidAtDepth : LiftRisk::kFeedAcross;
}

}  // namespace

const char* LiftRiskName(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return "plain";
    case LiftRisk::kTargetLost:
      return "target-lost";
    case LiftRisk::kWordsLost:
      return "words-lost";
    case LiftRisk::kIncremental:
      return "incremental";
    case LiftRisk::kCycleActive:
      return "cycle-active";
    case LiftRisk::kCompActive:
      return "comp-active";
    case LiftRisk::kSubprogram:
      return "subprogram";
    case LiftRisk::kToolChange:
      return "tool-change";
    case LiftRisk::kOffsetChange:
      return "offset-change";
    case LiftRisk::kStopAtDepth:
      return "stop-at-depth";
    case LiftRisk::kRapidAtDepth:
      return "rapid-at-depth";
    case LiftRisk::kFeedAcross:
      return "feed-across";
    case LiftRisk::kArcMode:
      return "arc-mode";
  }
  return "subprogram";
}

void LiftChecker::Advance(const NcScanner& scanner, const unsigned char* block, std::size_t size,
                          StreamPos offset) {
  m_liftLength = scanner.LiftLength();
  m_bytes.SetBlock(block, size, offset);
  const StreamPos to = std::max(m_walked, scanner.Decided());
  StreamPos pos = m_walked;
  m_bytes.ForEachPiece(m_walked, to, [this, &pos](const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Step(bytes[i], pos++);
  });
  m_walked = to;
  m_bytes.KeepFrom(m_walked);
}

void LiftChecker::Finish() {
  if (m_zone == Zone::kProgram) EndLine();
  if (m_zone == Zone::kZLine) EndZLine();
  m_waiting.clear();  // no move follows: they stay plain
}

void LiftChecker::Step(unsigned char c, StreamPos pos) {
  if (pos == m_nextLift) StartLift(pos);
  switch (m_zone) {
    case Zone::kProgram:
      if (c == '\n') {
        EndLine();
        ++m_line;
      } else {
        m_reader.Take(c);
      }
      break;
    case Zone::kLiftBody:
      if (pos == m_zAt) {
        m_zone = Zone::kZLine;
        m_reader.Take(c);
      } else if (c == '\n') {
        ++m_line;
      }
      break;
    case Zone::kZLine:
      if (c == '\n') {
        EndZLine();
        m_zone = Zone::kProgram;
        ++m_line;
      } else {
        m_reader.Take(c);
      }
      break;
  }
}

void LiftChecker::StartLift(StreamPos pos) {
  m_lifts.pop_front();
  m_nextLift = m_lifts.empty() ? kNoPos : m_lifts.front();
  // Both kinds of line close before the new check is pushed: a move in the text before settles
  // only earlier lifts, and EndZLine may write to the last check, which must still be the earlier
  // lift's.
  if (m_zone == Zone::kProgram) EndLine();  // the text before it, a line of its own
  if (m_zone == Zone::kZLine) EndZLine();   // it starts on the Z line of the one before
  m_checks->push_back({m_line, LiftRisk::kPlain});
  m_zone = Zone::kLiftBody;
  // The Z is the lift's last byte: a lift of 9 bytes at 100 has it at 108.
  m_zAt = pos + m_liftLength - 1;
}

void LiftChecker::EndLine() {
  const GcodeLine line = m_reader.Line();
  m_reader.Reset();
  const int motion = line.motion != GcodeLine::kNoMotion ? line.motion : m_modal;
  if (line.HasAny(kMoveAxes)) Settle(KindOfMove(motion, line.HasAny(kAcrossAxes)));
  // A line with a motion code and no axis still changes the mode: after G1 alone, a line X5 counts
  // as feed-across.
  m_modal = motion;
}

// Leaves m_modal alone, because a motion code on this line is lost in the comment too.
void LiftChecker::EndZLine() {
  const GcodeLine line = m_reader.Line();
  m_reader.Reset();
  if (line.HasAny(kLostAxes)) {
    m_checks->back().kind = LiftRisk::kTargetLost;
  } else {
    m_waiting.push_back(m_checks->size() - 1);
  }
}

void LiftChecker::Settle(LiftRisk kind) {
  for (std::size_t index : m_waiting) (*m_checks)[index].kind = kind;
  m_waiting.clear();
}

}  // namespace zarvel
