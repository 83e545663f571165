// A slice's lifts checked ahead on a helper, and the check taking that work
// over where it finds the helper started as it stands itself.

#include <algorithm>
#include <cstring>

#include "lift_check.h"

namespace zarvel {
namespace {

// The bytes a check ahead reads before it looks for a place at rest to start
// from: enough for the lines there to set the height and the motion anew;
// an eighth of a smaller slice.
constexpr StreamPos kWarmUp = 1024;
// The line starts past the warm-up tried as that place.
constexpr int kStartsTried = 64;

// The first line start at or after `pos` (past the slice's first byte) and
// before `end`; kNoPos where there is none.
StreamPos LineStartFrom(const SliceToCheck& slice, StreamPos pos, StreamPos end) {
  if (pos >= end) return kNoPos;
  const unsigned char* const from = slice.data + (pos - 1 - slice.offset);
  const auto* lf = static_cast<const unsigned char*>(
      std::memchr(from, '\n', static_cast<std::size_t>(end - pos)));
  return lf != nullptr ? slice.offset + static_cast<StreamPos>(lf + 1 - slice.data) : kNoPos;
}

// The start of the line that holds `pos`, if it starts after `floor`; kNoPos
// where it does not.
StreamPos LineStartOf(const SliceToCheck& slice, StreamPos pos, StreamPos floor) {
  for (StreamPos at = pos; at > floor; --at) {
    if (slice.data[at - 1 - slice.offset] == '\n') return at;
  }
  return kNoPos;
}

// Whether `pos` lies in a lift past its first byte, its Z line's start
// included: a check entering there would take it for no lift.
bool InLift(const SliceToCheck& slice, StreamPos pos) {
  const auto after = std::lower_bound(slice.lifts->begin(), slice.lifts->end(), pos);
  return after != slice.lifts->begin() && pos <= after[-1] + slice.liftLength - 1;
}

}  // namespace

bool LiftChecker::AtRest() const {
  return !m_waiting && !m_inZLine && !m_lineOpen && m_walked >= m_zAt && !m_dataEnded;
}

// What the check gathers for the end of the program starts again here, and
// the lifts' lines count from here as 0.
void LiftChecker::Rebase() {
  *m_checks = LiftChecks();
  m_line = 0;
  m_jumps = false;
  m_anyTarget = false;
  m_targets.clear();
  m_plainByHeight.clear();
  m_numbered.clear();
}

std::unique_ptr<CheckedAhead> LiftChecker::CheckAhead(const SliceToCheck& slice,
                                                      const MachineState& guess) {
  if (slice.liftLength == 0) return nullptr;
  const StreamPos warmUp = std::min<StreamPos>(kWarmUp, slice.size / 8);
  const StreamPos end = std::min<StreamPos>(slice.decided, slice.offset + slice.size);
  // It enters the slice at a line start that no lift before holds.
  StreamPos start = LineStartFrom(slice, slice.offset + slice.liftLength, end);
  while (start != kNoPos && InLift(slice, start)) start = LineStartFrom(slice, start + 1, end);
  if (start == kNoPos) return nullptr;
  // It stops where the line of the last lift before `end` starts: that
  // lift's lines may reach past it.
  const auto lastLift = std::lower_bound(slice.lifts->begin(), slice.lifts->end(), end);
  const StreamPos stop = lastLift != slice.lifts->begin() && lastLift[-1] >= start
                             ? LineStartOf(slice, lastLift[-1], start)
                             : LineStartOf(slice, end, start);
  if (stop == kNoPos || stop <= start + warmUp) return nullptr;

  auto ahead = std::make_unique<CheckedAhead>();
  LiftChecker& checker = ahead->checker;
  checker.m_liftLength = slice.liftLength;
  checker.m_state = guess;
  checker.m_walked = start;
  checker.m_bytes.SetBlock(slice.data, slice.size, slice.offset);
  for (auto lift = std::lower_bound(slice.lifts->begin(), slice.lifts->end(), start);
       lift != slice.lifts->end() && *lift < stop; ++lift) {
    checker.OnLift(*lift);
  }
  StreamPos from = LineStartFrom(slice, start + warmUp, stop);
  for (int tried = 0; from != kNoPos; ++tried) {
    checker.WalkTo(from);
    if (checker.AtRest()) break;
    from = tried < kStartsTried ? LineStartFrom(slice, from + 1, stop) : kNoPos;
  }
  if (from == kNoPos) return nullptr;
  checker.Rebase();
  ahead->atFrom = checker.m_state;
  checker.WalkTo(stop);
  if (!checker.AtRest()) return nullptr;
  ahead->from = from;
  ahead->to = stop;
  return ahead;
}

// Where the check stands at the start of the stretch checked ahead, at rest
// and in the state it was checked from, it takes the result over and goes on
// from its end; anywhere else it reads the stretch itself. False then.
bool LiftChecker::TakeOver(const CheckedAhead& ahead) {
  if (m_walked != ahead.from || !AtRest() || !(m_state == ahead.atFrom)) return false;
  // The same lifts: every lift in the stretch was reported in its slice.
  const auto after = std::lower_bound(m_lifts.begin(), m_lifts.end(), ahead.to);
  if (static_cast<std::size_t>(after - m_lifts.begin()) != ahead.checks.size() ||
      (!m_lifts.empty() && m_lifts.front() < ahead.from)) {
    return false;
  }
  const LiftChecker& done = ahead.checker;
  const auto base = static_cast<std::uint32_t>(m_checks->size());
  m_checks->Append(ahead.checks, m_line);
  for (const std::uint32_t index : done.m_plainByHeight) m_plainByHeight.push_back(base + index);
  for (const auto& [index, number] : done.m_numbered) m_numbered.emplace_back(base + index, number);
  for (const std::uint32_t target : done.m_targets) AddTargetKey(target);
  m_anyTarget = m_anyTarget || done.m_anyTarget;
  m_jumps = m_jumps || done.m_jumps;
  if (!m_safeLineRead && done.m_safeLineRead) {
    m_safeLine = done.m_safeLine;
    m_safeCodes = done.m_safeCodes;
    m_safeLinePlain = done.m_safeLinePlain;
    m_safeLineRead = true;
  }
  if (!m_liftLineEnds) m_liftLineEnds = done.m_liftLineEnds;
  m_lifts.erase(m_lifts.begin(), after);
  m_nextLift = m_lifts.empty() ? kNoPos : m_lifts.front();
  if (!ahead.checks.empty()) {
    m_liftAt = done.m_liftAt;
    m_zAt = done.m_zAt;
  }
  m_state = done.m_state;
  m_line += done.m_line;
  m_walked = ahead.to;
  ++m_takenOver;
  return true;
}

}  // namespace zarvel
