/*
 * Packs the checks of a program's lifts into two byte streams, kinds at four bits each and lines
 * as variable-length steps, and answers totals and lookups from them. Add writes both streams and
 * the counts together, so they stay in step. Kinds can be reached by ordinal, but a line exists
 * only as the sum of the steps up to it, which the iterator builds as it advances.
 */
#include "lift_checks.h"

#include <algorithm>

namespace zarvel {

LiftChecks::LiftChecks(std::initializer_list<LiftCheck> checks) {
  for (const LiftCheck& check : checks) Add(check.line, check.kind);
}

LiftChecks::LiftChecks(const std::vector<LiftCheck>& checks) {
  for (const LiftCheck& check : checks) Add(check.line, check.kind);
}

// A line before the last one wraps around: it still reads back.
void LiftChecks::Add(std::uint32_t line, LiftRisk kind) {
  const auto value = static_cast<std::uint8_t>(kind);
  // An even ordinal opens a zeroed byte and the odd one after it fills the high half, so OR is
  // enough: kinds 1 then 6 give 0x61.
  if (m_size % 2 == 0) m_kinds.push_back(0);
  std::uint8_t& pair = m_kinds.back();
  pair = static_cast<std::uint8_t>(pair | value << NibbleShift(m_size));
  ++m_kindCounts[value];
  ++m_size;
  std::uint32_t step = line - m_lastLine;
  m_lastLine = line;
  // A step of 300 is stored as 0xAC, 0x02: the low seven bits (44) with the high bit set, then 300
  // >> 7 = 2.
  for (; step >= 0x80; step >>= 7) m_lineSteps.push_back(static_cast<std::uint8_t>(step | 0x80));
  m_lineSteps.push_back(static_cast<std::uint8_t>(step));
}

// Seven bits a byte, low bits first.
std::uint32_t LiftChecks::ReadStep(std::size_t* at) const {
  std::uint32_t step = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = m_lineSteps[(*at)++];
    step |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return step;
  }
}

LiftChecks::const_iterator LiftChecks::begin() const {
  const_iterator first(this, 0);
  if (!empty()) first.m_line = ReadStep(&first.m_nextStep);
  return first;
}

LiftChecks::const_iterator LiftChecks::end() const {
  return const_iterator(this, size());
}

LiftChecks::const_iterator& LiftChecks::const_iterator::operator++() {
  ++m_ordinal;
  // Past the last lift there is no step left to read, so only the ordinal moves on to equal end().
  if (m_ordinal < m_checks->size()) m_line += m_checks->ReadStep(&m_nextStep);
  return *this;
}

std::size_t CountRisky(const LiftChecks& checks) {
  return checks.size() - checks.KindCounts()[static_cast<std::size_t>(LiftRisk::kPlain)];
}

LiftSaving SavingOfRemoved(const LiftChecks& checks, bool risky) {
  LiftSaving saving = checks.SavingOf(LiftRisk::kPlain);
  if (!risky) return saving;
  for (LiftRisk kind : kAllLiftRisks) {
    // The plain saving is already in the sum.
    if (!IsPlain(kind)) saving += checks.SavingOf(kind);
  }
  return saving;
}

std::vector<std::uint32_t> RiskyOrdinals(const LiftChecks& checks) {
  std::vector<std::uint32_t> ordinals;
  const std::size_t risky = CountRisky(checks);
  // Stops at the last risky lift, without reading the plain ones after it.
  for (std::size_t i = 0; ordinals.size() < risky && i < checks.size(); ++i) {
    if (!IsPlain(checks.KindAt(i))) ordinals.push_back(static_cast<std::uint32_t>(i));
  }
  return ordinals;
}

std::vector<std::uint32_t> LiftLinesOf(const LiftChecks& checks) {
  std::vector<std::uint32_t> lines;
  lines.reserve(checks.size());
  for (const LiftCheck check : checks) lines.push_back(check.line);
  return lines;
}

const LiftDecision* LiftChecks::DecisionOf(std::size_t ordinal) const {
  // The binary search needs the decisions added in ascending ordinal order. The pointer returned
  // lasts only until the list changes.
  const auto at = std::lower_bound(
      m_decisions.begin(), m_decisions.end(), ordinal,
      [](const LiftDecision& decision, std::size_t wanted) { return decision.ordinal < wanted; });
  return at != m_decisions.end() && at->ordinal == ordinal ? &*at : nullptr;
}

}  // namespace zarvel
