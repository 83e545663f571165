#include "machine_state.h"

#include <algorithm>
#include <array>

namespace zarvel {
namespace {

constexpr bool IsCycle(int g) {
  return g == 730 || g == 740 || g == 760 || (g >= 810 && g <= 890 && g % 10 == 0);
}

// Codes that change nothing the check follows.
constexpr bool IsNeutralG(int g) {
  switch (g) {
    case 50:  // G5 high-speed machining, G5.1 contour control
    case 51:
    case 80:  // G8 look-ahead, G8.1
    case 81:
    case 90:   // G9 exact stop
    case 110:  // G11
    case 150:  // polar coordinates off/on
    case 160:
    case 610:  // cutting modes, G61.1 high-precision contour
    case 611:
    case 620:
    case 630:
    case 640:
    case 670:  // G67 ends a modal macro call
    case 940:  // feed and spindle modes
    case 950:
    case 960:
    case 970:
      return true;
    default:
      return false;
  }
}

// The G codes that set a mode RunLine follows.
constexpr bool IsModalG(int g) {
  switch (g) {
    case 170:
    case 180:
    case 190:
    case 400:
    case 410:
    case 420:
    case 660:
    case 900:
    case 910:
    case 980:
    case 990:
      return true;
    default:
      return false;
  }
}

// What a G code does, for SortCodes.
enum class GKind : std::uint8_t {
  kUnknown,  // a code this check does not know: what it does cannot be told
  kNone,     // neutral, or a mode RunModes follows
  kMotion,
  kCycle,
  kLength,     // tool length: a new frame unless the line gives Z
  kFrame,      // work offset, frame, units
  kFrameData,  // the same, its axis words values
  kData,       // axis words are values
  kReference,
  kCall,         // G65: a macro call, axis words its arguments
  kModalCall,    // G66
  kCompensation  // another kind of cutter compensation: on
};

constexpr GKind KindOfG(int g) {
  if (g <= 30 && g % 10 == 0) return GKind::kMotion;
  if (IsCycle(g) || g == 800) return GKind::kCycle;
  // G43.4, G43.5 and the like: tool length and tool centre point
  if ((g >= 430 && g <= 449) || (g >= 490 && g <= 499)) return GKind::kLength;
  if ((g >= 540 && g <= 590 && g % 10 == 0) || (g >= 541 && g <= 549) || g == 200 || g == 210 ||
      (g >= 690 && g <= 699)) {
    return GKind::kFrame;
  }
  if (g == 100 || g == 920 || g == 520 || g == 500 || g == 510 || g == 501 || g == 511 ||
      (g >= 680 && g <= 689)) {
    return GKind::kFrameData;
  }
  if (g == 40 || g == 220 || g == 230) return GKind::kData;
  if (g == 280 || g == 300 || g == 530) return GKind::kReference;
  if (g == 650) return GKind::kCall;
  if (g == 660) return GKind::kModalCall;
  // G41.2, G42.2 and the like: a cutter compensation of another kind
  if ((g > 410 && g <= 419) || (g > 420 && g <= 429)) return GKind::kCompensation;
  if (IsNeutralG(g) || IsModalG(g)) return GKind::kNone;
  return GKind::kUnknown;
}

constexpr int kGTable = 1000;

constexpr std::array<GKind, kGTable> MakeGTable() {
  std::array<GKind, kGTable> table{};
  for (int g = 0; g < kGTable; ++g) table[g] = KindOfG(g);
  return table;
}

constexpr std::array<GKind, kGTable> kGKinds = MakeGTable();

// Codes past the table that change nothing the check follows: G187,
// a smoothing mode.
constexpr GKind KindOfHighG(int g) {
  return g == 1870 ? GKind::kNone : GKind::kUnknown;
}

void SortG(int g, bool hasZ, LineCodes* codes) {
  switch (g < kGTable ? kGKinds[g] : KindOfHighG(g)) {
    case GKind::kNone:
      break;
    case GKind::kMotion:
      codes->motion = static_cast<std::int16_t>(g);
      break;
    case GKind::kCycle:
      codes->cycle = static_cast<std::int16_t>(g);
      break;
    case GKind::kLength:
      if (hasZ) {
        codes->lengthWithZ = true;
      } else {
        codes->newFrame = true;
      }
      break;
    case GKind::kFrame:
      codes->newFrame = true;
      break;
    case GKind::kFrameData:
      codes->newFrame = codes->axesAreData = true;
      break;
    case GKind::kData:
      codes->axesAreData = true;
      break;
    case GKind::kReference:
      codes->reference = true;
      break;
    case GKind::kCall:
      codes->call = codes->axesAreData = true;
      break;
    case GKind::kModalCall:
      codes->call = true;
      break;
    case GKind::kCompensation:
      codes->compensationOn = true;
      break;
    case GKind::kUnknown:
      codes->unknownCode = true;
      break;
  }
}

void SortM(int m, const GcodeLine& line, LineCodes* codes) {
  switch (m) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 13:  // spindle and coolant
    case 14:
    case 19:
    case 41:  // gear ranges: the spindle stops to change
    case 42:
    case 43:
    case 44:
      codes->stop = true;
      break;
    case 2:
    case 30:
      codes->stop = codes->end = true;
      break;
    case 6:
      codes->toolChange = true;
      break;
    case 7:  // coolant, rigid tapping, overrides
    case 8:
    case 9:
    case 29:
    case 48:
    case 49:
      break;
    case 97:
      codes->call = codes->jump = true;
      break;
    case 98:
      codes->call = true;
      codes->jump = codes->jump || line.Has('H');
      break;
    case 99:
      codes->call = codes->end = true;
      codes->jump = codes->jump || line.Has('P');
      break;
    default:
      codes->unknownCode = true;  // a machine's own M code may call a macro
      break;
  }
}

Height Lower(const Height& a, const Height& b) {
  if (!a.known || !b.known) return Height();
  return Height::At(std::min(a.micro, b.micro));
}

Mode Same(Mode a, Mode b) {
  return a == b ? a : Mode::kUnknown;
}

Mode OnIf(bool on) {
  return on ? Mode::kOn : Mode::kOff;
}

void ForgetModes(MachineState* state) {
  state->motions = MachineState::kAllMotions;
  state->cycle = state->plane = MachineState::kUnknownCode;
  state->incremental = state->compensation = state->macroCall = state->retractToR = Mode::kUnknown;
  state->z = state->cycleStart = state->cycleR = Height();
}

// Where a canned cycle leaves the tool after a hole.
Height CycleEnd(const MachineState& state) {
  if (state.cycle < 0 || state.incremental != Mode::kOff || state.plane != 170) return Height();
  if (state.retractToR == Mode::kOn) return state.cycleR;
  // G98: the initial level (some controls go to R where it is higher); not
  // known which: the lower of the two
  if (state.retractToR == Mode::kOff) return state.cycleStart;
  return Lower(state.cycleR, state.cycleStart);
}

void RunMove(MachineState* state, const GcodeLine& line, const LineCodes& codes) {
  if (codes.axesAreData) return;
  const bool hasZ = line.Has('Z');
  if (codes.reference) {
    if (hasZ) state->z = line.HasG(280) && !line.HasG(300) ? Height::Top() : Height();
  } else if (state->cycle != 0 && line.HasAny(kMoveAxes | LetterMask("R"))) {
    state->z = CycleEnd(*state);
  } else if (state->MayArc() && state->plane != 170 &&
             line.HasAny(kMoveAxes | LetterMask("IJKR"))) {
    state->z = Height();  // an arc out of the XY plane moves along Z
  } else if (hasZ) {
    const Height value = HeightOf(line.z);
    if (state->incremental == Mode::kOff) {
      state->z = value;
    } else if (state->incremental == Mode::kOn && state->z.known && line.z.ok) {
      state->z.micro += line.z.micro;
    } else {
      state->z = Height();
    }
  }
}

}  // namespace

void RunModes(MachineState* state, const GcodeLine& line) {
  for (int i = 0; i < line.gCount; ++i) {
    const int g = line.g[i];
    if (g <= 30 && g % 10 == 0) {
      state->motions = static_cast<std::uint8_t>(1u << (g / 10));
      state->cycle = 0;
    } else if (IsCycle(g)) {
      if (state->cycle <= 0) state->cycleStart = state->z;
      state->cycle = static_cast<std::int16_t>(g);
    } else if (g == 800) {
      state->cycle = 0;
      state->cycleR = Height();
      state->motions |= MachineState::kNoMotion;
    } else if (g == 900 || g == 910) {
      state->incremental = OnIf(g == 910);
    } else if (g == 170 || g == 180 || g == 190) {
      state->plane = static_cast<std::int16_t>(g);
    } else if (g == 400 || g == 410 || g == 420) {
      state->compensation = OnIf(g != 400);
    } else if (g == 660 || g == 670) {
      state->macroCall = OnIf(g == 660);
    } else if (g == 980 || g == 990) {
      state->retractToR = OnIf(g == 990);
    }
  }
  if (state->cycle != 0 && line.Has('R')) {
    state->cycleR = state->incremental == Mode::kOff ? HeightOf(line.r) : Height();
  }
}

void SortCodes(const GcodeLine& line, LineCodes* codes) {
  *codes = LineCodes();
  if (line.gCount == 0 && line.mCount == 0 && !line.unreadable && !line.percent && !line.gotoWord &&
      !line.loopWord) {
    return;  // words only: most lines
  }
  const bool hasZ = line.Has('Z');
  for (int i = 0; i < line.gCount; ++i) SortG(line.g[i], hasZ, codes);
  for (int i = 0; i < line.mCount; ++i) SortM(line.m[i], line, codes);
  if (line.percent) codes->stop = codes->end = true;
  if (line.unreadable) codes->call = true;
  if (line.codeUnreadable) codes->unknownModes = true;
  if (line.gotoWord || line.loopWord) codes->jump = true;
}

namespace {

// Whether the line may leave the spindle turning otherwise than its M03,
// M04 or M05 says: a stop or end (some controls stop it there), a tool
// change, an orientation (M19), M13/M14, a call or a code not known.
bool SpindleMayChange(const GcodeLine& line, const LineCodes& codes) {
  if (codes.unknownCode || codes.unknownModes || codes.call || line.percent) return true;
  for (int i = 0; i < line.mCount; ++i) {
    switch (line.m[i]) {
      case 0:
      case 1:
      case 2:
      case 6:
      case 13:
      case 14:
      case 19:
      case 30:
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

void RunLine(MachineState* state, const GcodeLine& line, const LineCodes& codes) {
  if (line.Empty()) return;
  if (line.percent && !state->started) return;  // the "%" that opens the program
  state->started = true;
  if (codes.unknownModes) {
    ForgetModes(state);
  } else {
    RunModes(state, line);
  }
  if (codes.compensationOn) state->compensation = Mode::kOn;
  for (int i = 0; i < line.mCount; ++i) {
    const int m = line.m[i];
    if (m == 7 || m == 8 || m == 9) state->coolant = static_cast<std::int8_t>(m);
    if (m == 3 || m == 4 || m == 5) state->spindle = static_cast<std::int8_t>(m);
  }
  if (line.Has('S')) state->speed = line.s.ok && line.s.micro >= 0 ? line.s.micro : -1;
  if (codes.unknownCode || codes.unknownModes) state->coolant = -1;
  if (SpindleMayChange(line, codes)) state->spindle = state->speed = -1;
  if (codes.unknownCode) state->motions = MachineState::kAllMotions;
  if (codes.call || codes.unknownCode || codes.toolChange ||
      (codes.newFrame && !codes.lengthWithZ)) {
    state->z = Height();
  } else {
    RunMove(state, line, codes);
  }
  if (codes.end) {
    ForgetModes(state);
    state->ended = true;
  }
}

MachineState Either(const MachineState& a, const MachineState& b) {
  MachineState state = a;
  state.motions = a.motions | b.motions;
  if (a.cycle != b.cycle) state.cycle = MachineState::kUnknownCode;
  if (a.plane != b.plane) state.plane = MachineState::kUnknownCode;
  state.incremental = Same(a.incremental, b.incremental);
  state.compensation = Same(a.compensation, b.compensation);
  state.macroCall = Same(a.macroCall, b.macroCall);
  state.retractToR = Same(a.retractToR, b.retractToR);
  state.z = Lower(a.z, b.z);
  state.cycleStart = Lower(a.cycleStart, b.cycleStart);
  state.cycleR = Lower(a.cycleR, b.cycleR);
  state.started = a.started || b.started;
  state.ended = a.ended || b.ended;
  if (a.coolant != b.coolant) state.coolant = -1;
  if (a.spindle != b.spindle) state.spindle = -1;
  if (a.speed != b.speed) state.speed = -1;
  return state;
}

}  // namespace zarvel
