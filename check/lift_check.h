#pragma once

// What removing each lift leaves the machine doing. A lift "G00Z<safe>"
// CR LF "Z..." is left out but for an apostrophe in place of its first
// byte, so the rest of its Z line becomes a comment: the tool stays where it
// was, and the program goes on under the modes in force before the lift.
//
// Removing a lift is plain only when, until the next move along Z alone,
// everything happens with the tool at or above the height the program had
// there (the Z line's value); a height not known counts as below. LiftChecker
// reads the program as it runs after the conversion (MachineState), decides
// lift by lift in program order, and a lift that is kept runs as written.
// The kinds (LiftRisk), the first that applies: the lift itself (target-lost,
// words-lost, incremental, cycle-active, comp-active, a block skip); then the
// first line past the Z line that moves or is a barrier (see Judge in
// lift_check.cpp). A lift whose line is a jump target, and in a program with
// jumps every lift that was plain only by its height, count as subprogram.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "gcode_line_reader.h"
#include "held_bytes.h"
#include "lift_checks.h"
#include "machine_profile.h"
#include "machine_state.h"
#include "nc_scanner.h"
#include "plain_lines.h"
#include "recent_bytes.h"

namespace zarvel {

// The checks of a program's lifts, while the program streams past: the
// scanner's sink, advanced after each block the scanner was fed. Its memory
// is constant but for the lifts still to be reached, per plain lift what a
// jump found later would change, and the checks themselves: a byte and a
// half or so a lift (LiftChecks), the result as it is, with no copy at the
// end.
class LiftChecker final : public ScanSink {
 public:
  // The checks go to `checks`, emptied first, in lift order, as the lifts
  // are reached; their kinds are final after Finish. What removing each
  // lift saves is estimated for a Z axis that moves as `z` says
  // (LiftChecks::SavingOf).
  explicit LiftChecker(LiftChecks* checks, const AxisMotion& z = MachineProfile().Z())
      : m_checks(checks), m_zTimer(z) {
    *m_checks = LiftChecks();
  }

  void OnLift(StreamPos pos) override {
    m_lifts.push_back(pos);
    m_nextLift = m_lifts.front();
  }
  void OnToolRun(StreamPos, StreamPos) override {}
  // After the scanner was fed the block [offset, offset + size) and stood at
  // `scan`: reads on to what it has decided.
  void Advance(const ScanProgress& scan, const unsigned char* block, std::size_t size,
               StreamPos offset);
  // After the scanner's Finish and a last Advance: the program has ended.
  void Finish();

  // For a conversion that writes as it reads (LiftDecisions). Every lift
  // that starts before this position has its kind (kNoPos: every lift
  // reported), which only Finish may still change from plain to risky.
  StreamPos Undecided() const;
  // The kind of the lift of this 0-based ordinal, before Undecided().
  LiftRisk KindSoFar(std::size_t ordinal) const { return m_checks->KindAt(ordinal); }
  // The end of the data, as Finish takes it, but the lifts' kinds not yet
  // final: what Finish does on top may still change a plain lift.
  void EndData();
  // After Finish: it changed a lift that was plain (a jump found later).
  bool Revised() const { return m_revised; }

 private:
  // A lift whose Z line has been read, waiting for the line that decides it.
  struct Waiting {
    std::size_t index;
    bool atOrAbove;  // the height before it is known and not below its Z line's value
    bool level;      // ... and equal to it: nothing differs but the modes
    bool byHeight;   // a barrier was passed because the heights are equal
    std::optional<std::uint32_t> number;  // the N on its line
    LiftSaving saving;                    // what removing it saves
    std::uint32_t zLine = 0;              // the line of its Z line
  };

  // A lift judged plain that a jump found later may make risky.
  struct PlainLift {
    std::uint32_t index;
    LiftSaving saving;
  };

  // What a line means for the waiting lift; nullopt: look on.
  struct Verdict {
    LiftRisk kind;
    bool byHeight;  // plain only because of the heights
  };

  void WalkTo(StreamPos pos);
  void Walk(const unsigned char* bytes, std::size_t count);
  std::size_t PassLiftBody(const unsigned char* p, std::size_t left);
  void ReadSafeLine(const unsigned char* p, std::size_t skip);
  std::size_t ReadLines(const unsigned char* p, std::size_t span, const unsigned char* end);
  std::size_t ReadAnyLine(const unsigned char* p, std::size_t span);
  bool PlainLinesMayRun() const;
  std::size_t RunPlainLines(const unsigned char* p, const unsigned char* limit,
                            const unsigned char* end);
  std::size_t PassCommentLine(const unsigned char* p, const unsigned char* limit);
  std::size_t RunPlainLineNearLift(const unsigned char* p, const unsigned char* limit);
  LiftSaving SavingOf(const GcodeNumber& zLineValue) const;
  void WaitAfterPlainZLine(const Height& zLineHeight, const LiftSaving& saving);
  void JudgePlainLine(const PlainLine& line, const Height& z);
  void EndText(const GcodeLine& line);
  void StartLift();
  void RunProgramLine(const GcodeLine& line, MachineState* before = nullptr);
  void EndZLine(const GcodeLine& zLine, bool liftOnIt);
  std::optional<LiftRisk> KindOfLift(const GcodeLine& zLine, bool liftOnIt) const;
  void JudgePrefix();
  bool PlungeAtItsXY() const;
  std::optional<Verdict> Judge(const GcodeLine& line, const LineCodes& codes, Waiting* waiting);
  std::optional<Verdict> JudgeLine(const GcodeLine& line, const LineCodes& codes,
                                   const Waiting& waiting, const MachineState& after,
                                   const MachineState& keptAfter);
  void Settle(const Verdict& verdict, LiftDecision why);
  void SettlePlain(const Verdict& verdict);
  void NoteJumps(const GcodeLine& line, const LineCodes& codes);
  void AddTarget(const GcodeNumber& number);
  void AddTargetKey(std::optional<std::uint32_t> key);
  void SettleJumps();

  // --- The lifts and where the reading stands.
  LiftChecks* m_checks;                    // every lift reached so far, plain until judged
  MoveTimer m_zTimer;                      // how the Z axis moves, for the savings
  std::deque<StreamPos> m_lifts;           // reported, not yet reached
  StreamPos m_nextLift = kNoPos;           // the first of them
  HeldBytes m_bytes;                       // the bytes decided and not yet read, across blocks
  RecentBytes m_recent;                    // the bytes read before the piece being read
  const unsigned char* m_piece = nullptr;  // the piece being read (Walk), if one is
  StreamPos m_pieceAt = 0;                 // where it starts
  std::size_t m_pieceSize = 0;
  StreamPos m_walked = 0;                       // the position read up to
  std::uint32_t m_line = 1;                     // the number of the line that holds m_walked
  std::size_t m_liftLength = 0;                 // the bytes of a lift, "G00Z<safe>" CR LF "Z"
  StreamPos m_liftAt = 0;                       // where the lift passed last starts
  std::uint32_t m_liftLine = 1;                 // and its line
  std::optional<std::uint32_t> m_liftLineEnds;  // the LFs of a lift before its Z, once counted
  bool m_dataEnded = false;                     // EndData ran
  bool m_revised = false;                       // SettleJumps changed a plain lift

  // --- The line being read.
  StreamPos m_zAt = 0;          // the Z of the lift being passed: its bytes before it are left out
  bool m_inZLine = false;       // the text read is a lift's Z line
  bool m_liftOnZLine = false;   // the current lift starts on the Z line of the one before
  GcodeLineReader m_reader;     // lines of any form, in spans
  bool m_lineOpen = false;      // m_reader holds the start of the line being read
  GcodeLine m_compactLine;      // the last line ReadCompactLine read
  GcodeLine m_prefix;           // the text before the current lift on its line
  MachineState m_beforePrefix;  // the state before it ran

  // --- The lift's first line, the same in every lift.
  GcodeLineReader m_safeReader;  // reads the first lift's "G00Z<safe>"
  GcodeLine m_safeLine;          // what it says
  LineCodes m_safeCodes;         // its codes, sorted
  bool m_safeLineRead = false;   // the line is read whole
  // It is "G00Z..." alone, and readable: a Z line that is a plain line
  // makes its lift wait for its verdict (RunPlainLineNearLift).
  bool m_safeLinePlain = false;

  // --- The machine.
  MachineState m_state;              // as the converted program runs
  MachineState m_kept;               // the same, had the waiting lift been kept
  std::optional<Waiting> m_waiting;  // the lift waiting for its verdict (at most one)

  // --- What the jumps settle at the end (SettleJumps).
  bool m_jumps = false;                    // GOTO, loops, M99 P, M97, M98 H
  bool m_anyTarget = false;                // a jump whose target cannot be told
  std::vector<std::uint32_t> m_targets;    // the numbers jumped or called to
  std::vector<PlainLift> m_plainByHeight;  // lifts plain only by the heights
  std::vector<std::pair<PlainLift, std::uint32_t>> m_numbered;  // plain lifts with their N
};

}  // namespace zarvel
