#pragma once

// What the lift check says of each lift of a program: its kind (LiftRisk)
// and the line it starts on, kept in about a byte and a half a lift
// (LiftChecks).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "chunked_bytes.h"
#include "motion_time.h"

namespace zarvel {

// What removing a lift would leave the machine doing; every kind but kPlain
// is risky: such a lift stays unless the user says otherwise.
enum class LiftRisk : std::uint8_t {
  kPlain,         // nothing happens below the height the program had there
  kTargetLost,    // the Z line also names another axis
  kWordsLost,     // the Z line holds another word that changes what is in force
  kIncremental,   // G91 at the lift or on the Z move after it
  kCycleActive,   // a canned cycle is active at the lift
  kCompActive,    // cutter compensation or a modal macro call is in force
  kSubprogram,    // a call, a return, a jump target, a block skip or an unreadable word
  kToolChange,    // M06 next
  kOffsetChange,  // a new frame, offset, tool length or unit taken at another height
  kStopAtDepth,   // a stop, a spindle change or the end at depth
  kRapidAtDepth,  // a rapid across (or a cycle start) at depth
  kFeedAcross,    // a feed move across at depth
  kArcMode,       // an arc where the program moved straight, or below its height
  kUnknownCode,   // a code the check does not know: it may move, or set the motion
  kMotionLost,    // the lift's G00 set the motion; without it the next move has none
};

// Every kind, plain first, then the risky ones in the order they are decided.
constexpr LiftRisk kAllLiftRisks[] = {
    LiftRisk::kPlain,       LiftRisk::kTargetLost,   LiftRisk::kWordsLost,
    LiftRisk::kIncremental, LiftRisk::kCycleActive,  LiftRisk::kCompActive,
    LiftRisk::kSubprogram,  LiftRisk::kToolChange,   LiftRisk::kOffsetChange,
    LiftRisk::kStopAtDepth, LiftRisk::kRapidAtDepth, LiftRisk::kFeedAcross,
    LiftRisk::kArcMode,     LiftRisk::kUnknownCode,  LiftRisk::kMotionLost,
};

// "plain", "target-lost", "words-lost", "incremental", "cycle-active",
// "comp-active", "subprogram", "tool-change", "offset-change",
// "stop-at-depth", "rapid-at-depth", "feed-across", "arc-mode",
// "unknown-code", "motion-lost". With the
// check, in lift_check.cpp.
const char* LiftRiskName(LiftRisk risk);

// Whether removing a lift of this kind is plain (safe).
constexpr bool IsPlain(LiftRisk risk) {
  return risk == LiftRisk::kPlain;
}

struct LiftCheck {
  std::uint32_t line;  // 1-based, lines counted by LF: the line where the lift starts
  LiftRisk kind;
};

// Why a risky lift stays: the line that decided, what on it did, and where
// the tool was then after the removal and in the program. Kept for the first
// risky lifts only (LiftChecks::kMaxDecisions): the reports name a few.
struct LiftDecision {
  std::uint32_t ordinal = 0;  // the lift's
  std::uint32_t line = 0;     // 1-based: the line that decided
  char words[24] = {};    // its codes and axes, "M05", "G01 X Y"; empty for the lift's own lines
  bool heights = false;   // the two heights below say something
  bool nowKnown = false;  // the tool's Z after the removal, in millionths
  std::int64_t now = 0;
  bool programKnown = false;  // and in the program as written
  std::int64_t program = 0;
};

inline bool operator==(const LiftDecision& a, const LiftDecision& b) {
  return a.ordinal == b.ordinal && a.line == b.line &&
         std::string_view(a.words) == std::string_view(b.words) && a.heights == b.heights &&
         a.nowKnown == b.nowKnown && a.now == b.now && a.programKnown == b.programKnown &&
         a.program == b.program;
}

// How many lifts of each kind, by the kind's value.
using LiftKindCounts = std::array<std::size_t, std::size(kAllLiftRisks)>;
// What the lifts of each kind save when removed, by the kind's value.
using LiftKindSavings = std::array<LiftSaving, std::size(kAllLiftRisks)>;

inline bool operator==(const LiftCheck& a, const LiftCheck& b) {
  return a.line == b.line && a.kind == b.kind;
}

// The checks of a program's lifts, in lift order (0-based ordinals). A kind
// takes four bits and can be read and changed by ordinal; a line is kept as the
// lines since the lift before, seven bits a byte (the high bit: more
// follow), so a line is read only in order, by iterating. Lines are
// non-decreasing in a program (equal when lifts share a line); any other
// line still reads back, in five bytes.
class LiftChecks {
 public:
  // Yields each check by value, its line decoded on the way.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;  // but it may be copied and passed again
    using value_type = LiftCheck;
    using difference_type = std::ptrdiff_t;
    using pointer = const LiftCheck*;
    using reference = LiftCheck;

    LiftCheck operator*() const { return {m_line, m_checks->KindAt(m_ordinal)}; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_ordinal == other.m_ordinal; }
    bool operator!=(const const_iterator& other) const { return m_ordinal != other.m_ordinal; }

   private:
    friend class LiftChecks;
    const_iterator(const LiftChecks* checks, std::size_t ordinal)
        : m_checks(checks), m_ordinal(ordinal) {}

    const LiftChecks* m_checks;
    std::size_t m_ordinal;       // the current check's
    std::size_t m_nextStep = 0;  // the line step of the check after it
    std::uint32_t m_line = 0;    // the current check's line
  };
  using iterator = const_iterator;
  using value_type = LiftCheck;
  using size_type = std::size_t;

  LiftChecks() = default;
  LiftChecks(const LiftChecks&) = default;
  LiftChecks& operator=(const LiftChecks&) = default;
  // What is moved from is left empty, as a vector is.
  LiftChecks(LiftChecks&& other) noexcept { *this = std::move(other); }
  LiftChecks& operator=(LiftChecks&& other) noexcept {
    m_size = std::exchange(other.m_size, 0);
    m_kinds = std::move(other.m_kinds);
    m_lineSteps = std::move(other.m_lineSteps);
    m_lastLine = std::exchange(other.m_lastLine, 0);
    m_kindCounts = std::exchange(other.m_kindCounts, LiftKindCounts{});
    m_savings = std::exchange(other.m_savings, LiftKindSavings{});
    m_decisions = std::move(other.m_decisions);
    other.m_decisions.clear();
    return *this;
  }
  LiftChecks(std::initializer_list<LiftCheck> checks);
  explicit LiftChecks(const std::vector<LiftCheck>& checks);

  // The next lift's check; its line not before the last one's.
  void Add(std::uint32_t line, LiftRisk kind);
  LiftRisk KindAt(std::size_t ordinal) const {
    return static_cast<LiftRisk>(m_kinds[ordinal / 2] >> NibbleShift(ordinal) & 0xF);
  }
  void SetKind(std::size_t ordinal, LiftRisk kind) {
    const LiftRisk was = KindAt(ordinal);
    if (was == kind) return;  // most lifts are judged plain, as they were added
    --m_kindCounts[static_cast<std::size_t>(was)];
    ++m_kindCounts[static_cast<std::size_t>(kind)];
    std::uint8_t& pair = m_kinds[ordinal / 2];
    const int shift = NibbleShift(ordinal);
    pair = static_cast<std::uint8_t>((pair & ~(0xF << shift)) | static_cast<int>(kind) << shift);
  }
  const LiftKindCounts& KindCounts() const { return m_kindCounts; }

  // What removing the lifts of each kind saves (SavingOfLift), by the
  // kind's value: the check adds each lift's saving to its kind once it is
  // judged, and moves it where it judges the lift again.
  void AddSaving(LiftRisk kind, const LiftSaving& saving) {
    m_savings[static_cast<std::size_t>(kind)] += saving;
  }
  void MoveSaving(const LiftSaving& saving, LiftRisk from, LiftRisk to) {
    m_savings[static_cast<std::size_t>(from)] -= saving;
    m_savings[static_cast<std::size_t>(to)] += saving;
  }
  const LiftSaving& SavingOf(LiftRisk kind) const {
    return m_savings[static_cast<std::size_t>(kind)];
  }

  // Why a lift decided risky stays, for the first kMaxDecisions of them, in
  // lift order; DecisionOf: the one of this lift, or nullptr.
  static constexpr std::size_t kMaxDecisions = 1024;
  void AddDecision(const LiftDecision& decision) {
    if (m_decisions.size() < kMaxDecisions) m_decisions.push_back(decision);
  }
  const LiftDecision* DecisionOf(std::size_t ordinal) const;
  const std::vector<LiftDecision>& Decisions() const { return m_decisions; }

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const_iterator begin() const;
  const_iterator end() const;

  // The kinds and lines (the decisions are compared apart: Decisions()).
  friend bool operator==(const LiftChecks& a, const LiftChecks& b) {
    return a.m_size == b.m_size && a.m_kinds == b.m_kinds && a.m_lineSteps == b.m_lineSteps;
  }
  friend bool operator!=(const LiftChecks& a, const LiftChecks& b) { return !(a == b); }

 private:
  // The step at `*at` in m_lineSteps; *at moves past it.
  std::uint32_t ReadStep(std::size_t* at) const;

  // A kind takes four bits: the low ones of its byte for an even ordinal.
  static int NibbleShift(std::size_t ordinal) { return ordinal % 2 == 0 ? 0 : 4; }
  static_assert(std::size(kAllLiftRisks) <= 16, "a kind takes four bits");

  std::size_t m_size = 0;
  ChunkedBytes m_kinds;          // each lift's LiftRisk, two a byte, by ordinal
  ChunkedBytes m_lineSteps;      // each lift's line less the one before's, as above
  std::uint32_t m_lastLine = 0;  // the last lift's line (0 before the first)
  LiftKindCounts m_kindCounts{};
  LiftKindSavings m_savings{};
  std::vector<LiftDecision> m_decisions;  // ascending by ordinal
};

// How many lifts of each kind, by the kind's value, kept as the kinds change.
inline LiftKindCounts CountKinds(const LiftChecks& checks) {
  return checks.KindCounts();
}

// How many of the lifts are not plain.
std::size_t CountRisky(const LiftChecks& checks);

// What removing the plain lifts saves, and with `risky` the risky ones too.
LiftSaving SavingOfRemoved(const LiftChecks& checks, bool risky);

// The 0-based ordinals of the lifts that are not plain, ascending: the lifts
// a conversion that keeps the risky ones leaves in.
std::vector<std::uint32_t> RiskyOrdinals(const LiftChecks& checks);

// The line of each lift, in order: exactly as many as the checks.
std::vector<std::uint32_t> LiftLinesOf(const LiftChecks& checks);

}  // namespace zarvel
