#pragma once

// The machine as a program runs it, as far as the lift check needs it: the
// modes in force and the height of the tool. Whatever a line leaves unclear
// is unknown, never guessed.

#include <cstdint>
#include <limits>

#include "gcode_line_reader.h"

namespace zarvel {

// A height of the tool in millionths, or unknown.
struct Height {
  bool known = false;
  std::int64_t micro = 0;

  static Height At(std::int64_t micro) { return {true, micro}; }
  // The Z reference of a mill: above every height a program names.
  static Height Top() { return At(std::numeric_limits<std::int64_t>::max() / 4); }
};

inline bool operator==(const Height& a, const Height& b) {
  return a.known == b.known && (!a.known || a.micro == b.micro);
}

// A Z or R value as a height: unknown when it cannot be evaluated, and when
// it has no decimal point and is not zero (controllers differ on its unit).
inline Height HeightOf(const GcodeNumber& number) {
  if (!number.ok || (!number.point && number.micro != 0)) return Height();
  return Height::At(number.micro);
}

// Whether `a` is known to be at or above `b`.
inline bool AtOrAbove(const Height& a, const Height& b) {
  return a.known && b.known && a.micro >= b.micro;
}

enum class Mode : std::uint8_t { kOff, kOn, kUnknown };

struct MachineState {
  // No motion in force: G80 leaves none on some controls (a move without a
  // G word is then refused) and the one before the cycle on others.
  static constexpr std::uint8_t kNoMotion = 0x10;
  static constexpr std::uint8_t kAllMotions = 0xF | kNoMotion;
  static constexpr std::int16_t kUnknownCode = -1;

  std::uint8_t motions = 1;        // the group-01 modes it may be in: bit n for Gn; G0 at power-on
  std::int16_t cycle = 0;          // the canned cycle in tenths (G81 is 810); 0 none
  std::int16_t plane = 170;        // G17, G18, G19 in tenths
  Mode incremental = Mode::kOff;   // G91
  Mode compensation = Mode::kOff;  // G41, G42
  Mode macroCall = Mode::kOff;     // G66
  Mode retractToR = Mode::kUnknown;  // G99; controls differ at power-on
  Height z;                          // the tool's Z
  Height cycleStart;                 // the initial level of the canned cycle
  Height cycleR;                     // its R plane
  bool started = false;              // a line with words has run
  bool ended = false;  // a program end has run: what follows is entered from elsewhere
  // The coolant code in force: 7 (M07), 8 (M08), 9 (M09, off), or -1 when
  // it cannot be told (at the start, after a code the check does not know).
  std::int8_t coolant = -1;
  // The spindle's direction: 3 (M03), 4 (M04), 5 (M05, stopped), or -1 when
  // it cannot be told (at the start, after a stop, a tool change, an
  // orientation or a code the check does not know).
  std::int8_t spindle = -1;
  // The spindle speed in force (the last S word's value, in millionths), or
  // -1 when it cannot be told: at the start, after an S that cannot be
  // read, and wherever the direction becomes unknown (M19 may take S as an
  // angle).
  std::int64_t speed = -1;

  bool MayArc() const { return (motions & 0xC) != 0; }
  bool MayLackMotion() const { return (motions & kNoMotion) != 0; }
};

// Every field: the states run on alike.
inline bool operator==(const MachineState& a, const MachineState& b) {
  return a.motions == b.motions && a.cycle == b.cycle && a.plane == b.plane &&
         a.incremental == b.incremental && a.compensation == b.compensation &&
         a.macroCall == b.macroCall && a.retractToR == b.retractToR && a.z == b.z &&
         a.cycleStart == b.cycleStart && a.cycleR == b.cycleR && a.started == b.started &&
         a.ended == b.ended && a.coolant == b.coolant && a.spindle == b.spindle &&
         a.speed == b.speed;
}

// What a line does, sorted from its codes.
struct LineCodes {
  std::int16_t motion = -1;  // the last of G0..G3 in tenths, or -1
  std::int16_t cycle = -1;   // the last canned cycle code or G80 (800), or -1
  bool call = false;         // M98, M99, M97, G65, G66
  bool unknownCode =
      false;  // a G or M code this check does not know: it may move, and set the motion
  bool toolChange = false;      // M06
  bool newFrame = false;        // work offset, frame, tool length or units
  bool lengthWithZ = false;     // G43/G44/G49 with a Z on the same line
  bool stop = false;            // M00 M01 M02 M03 M04 M05 M13 M14 M19 M30 M41-M44 or "%"
  bool end = false;             // M02, M30, M99 or "%"
  bool axesAreData = false;     // G04, G10, G92, G65, G52, G50/G51, G68, G22: axis words are values
  bool reference = false;       // G28, G30 or G53: a move through a fixed point
  bool compensationOn = false;  // G41.2, G42.2 and the like
  bool unknownModes = false;    // modes may have changed in a way not known
  bool jump = false;            // GOTO, WHILE/DO/END, M99 P, M97, M98 H
};

// What `line` does; an out parameter, so that its flags are read one by one.
void SortCodes(const GcodeLine& line, LineCodes* codes);

// The modes after `line` has run (its moves and the height left out).
void RunModes(MachineState* state, const GcodeLine& line);

// The state after `line` has run.
void RunLine(MachineState* state, const GcodeLine& line, const LineCodes& codes);

// What is known of a machine that is in either state: each mode that differs
// is unknown, and the lower of the two heights is kept.
MachineState Either(const MachineState& a, const MachineState& b);

// The axis letters of a move, and those of a move across (all but Z).
constexpr std::uint32_t kMoveAxes = LetterMask("XYZABCUVW");
constexpr std::uint32_t kAcrossAxes = LetterMask("XYABCUVW");
constexpr std::uint32_t kXY = LetterMask("XY");

}  // namespace zarvel
