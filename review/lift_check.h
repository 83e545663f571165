#pragma once

// What removing each lift leaves the machine doing. A lift "G00Z<safe>"
// CR LF "Z..." is left out but for an apostrophe in place of its first
// byte, so the rest of its Z line becomes a comment: the tool stays at the
// depth it had, and the next move runs from there under the motion mode in
// force before the lift (the lift's own G00 is gone with it).
//
// LiftChecker reads the program as it runs after the conversion, with
// GcodeLineReader's words, and classifies each lift:
//
// - target-lost: the lift's Z line also names another axis (X Y A B C U V
//   W), which is now lost with the comment;
// - else by the next line after the Z line that moves (X, Y or Z outside
//   comments), under that line's motion code or the modal one: arc-mode for
//   G2/G3; rapid-at-depth for G0 with X or Y; feed-across for G1 with X or
//   Y; plain for a Z move under G0/G1, or when no move follows.
//
// Before any motion code the mode is taken as G0, the usual power-on state.
// Text on a lift's line before the lift is a line of its own before it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "gcode_line_reader.h"
#include "held_bytes.h"
#include "nc_scanner.h"

namespace zarvel {

// What removing a lift would leave the machine doing; every kind but kPlain
// is risky: such a lift stays unless the user says otherwise.
enum class LiftRisk {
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
  kArcMode,       // an arc next, at any height
};

// Every kind, plain first, then the risky ones in the order they are decided.
constexpr LiftRisk kAllLiftRisks[] = {
    LiftRisk::kPlain,       LiftRisk::kTargetLost,   LiftRisk::kWordsLost,
    LiftRisk::kIncremental, LiftRisk::kCycleActive,  LiftRisk::kCompActive,
    LiftRisk::kSubprogram,  LiftRisk::kToolChange,   LiftRisk::kOffsetChange,
    LiftRisk::kStopAtDepth, LiftRisk::kRapidAtDepth, LiftRisk::kFeedAcross,
    LiftRisk::kArcMode,
};

// "plain", "target-lost", "words-lost", "incremental", "cycle-active",
// "comp-active", "subprogram", "tool-change", "offset-change",
// "stop-at-depth", "rapid-at-depth", "feed-across", "arc-mode".
const char* LiftRiskName(LiftRisk risk);

// Whether removing a lift of this kind is plain (safe).
constexpr bool IsPlain(LiftRisk risk) {
  return risk == LiftRisk::kPlain;
}

struct LiftCheck {
  std::uint32_t line;  // 1-based, lines counted by LF: the line where the lift starts
  LiftRisk kind;
};

// How many of the lifts are not plain.
inline std::size_t CountRisky(const std::vector<LiftCheck>& checks) {
  return static_cast<std::size_t>(std::count_if(
      checks.begin(), checks.end(), [](const LiftCheck& c) { return !IsPlain(c.kind); }));
}

inline bool operator==(const LiftCheck& a, const LiftCheck& b) {
  return a.line == b.line && a.kind == b.kind;
}

// The checks of a program's lifts, while the program streams past: the
// scanner's sink, advanced after each block the scanner was fed. Its memory
// is constant but for the lifts still waiting for the next move.
class LiftChecker final : public ScanSink {
 public:
  // The checks go to `checks`, in lift order; complete after Finish.
  explicit LiftChecker(std::vector<LiftCheck>* checks) : m_checks(checks) {}

  void OnLift(StreamPos pos) override {
    m_lifts.push_back(pos);
    m_nextLift = m_lifts.front();
  }
  void OnToolRun(StreamPos, StreamPos) override {}

  // After `scanner` was fed the block [offset, offset + size): reads on to
  // what the scanner has decided.
  void Advance(const NcScanner& scanner, const unsigned char* block, std::size_t size,
               StreamPos offset);
  // After the scanner's Finish and a last Advance: the program has ended.
  void Finish();

 private:
  enum class Zone {
    kProgram,   // lines as they run
    kLiftBody,  // a lift up to its Z: left out
    kZLine,     // from a lift's Z to the line end: a comment now
  };

  void Step(unsigned char c, StreamPos pos);
  void StartLift(StreamPos pos);
  void EndLine();
  void EndZLine();
  void Settle(LiftRisk kind);

  std::vector<LiftCheck>* m_checks;
  std::deque<StreamPos> m_lifts;  // reported, not yet reached
  StreamPos m_nextLift = kNoPos;  // the first of them
  HeldBytes m_bytes;
  StreamPos m_walked = 0;
  std::uint32_t m_line = 1;
  std::size_t m_liftLength = 0;

  Zone m_zone = Zone::kProgram;
  StreamPos m_zAt = 0;  // the Z of the lift being read
  GcodeLineReader m_reader;
  int m_modal = 0;                     // G0 until a motion code says otherwise: the power-on state
  std::vector<std::size_t> m_waiting;  // checks that wait for the next move
};

}  // namespace zarvel
