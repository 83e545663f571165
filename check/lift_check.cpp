#include "lift_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "plain_lines.h"
#include "restated_xy.h"

namespace zarvel {
namespace {

constexpr std::uint32_t kIjk = LetterMask("IJK");
// What a lift's Z line may hold besides its Z and stay plain.
constexpr std::uint32_t kZLineWords = LetterMask("ZN");
constexpr std::size_t kMaxTargets = 4096;

bool Unusual(const GcodeLine& line) {
  return line.unreadable || line.percent || line.blockSkip || line.gotoWord || line.loopWord;
}

// The safe height's line as a lift's first line: "G00Z..." and nothing else.
bool SafeLineAlone(const GcodeLine& safeLine) {
  return (safeLine.letters & ~LetterMask("GZ")) == 0 && safeLine.gCount == 1 &&
         safeLine.g[0] == 0 && !Unusual(safeLine);
}

// Modes under which a plain line sets the motion and the height and
// nothing else: no canned cycle, the XY plane, Z absolute.
bool PlainModes(const MachineState& state) {
  return state.cycle == 0 && state.plane == 170 && state.incremental == Mode::kOff;
}

// A plain line as RunLine runs it, under PlainModes: the last G word sets
// the motion, a Z word the height.
void RunPlainLine(MachineState* state, const PlainLine& line, const Height& z) {
  state->started = true;
  if (line.motion >= 0) state->motions = static_cast<std::uint8_t>(1u << line.motion);
  if (line.z != nullptr) state->z = z;
}

// A whole number as a key, held at the largest key.
std::optional<std::uint32_t> NumberKey(const GcodeNumber& number) {
  if (!number.ok || number.micro < 0 || number.micro % 1000000 != 0) return std::nullopt;
  const std::int64_t whole = number.micro / 1000000;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(whole, 0xFFFFFFFF));
}

// The verdict on a move (or a full circle by I, J, K alone) that runs under
// `motions` after the removal, where the program ran it under `programMotions`
// (both after the line's own codes): `atOrAbove`, the tool is known to be at
// or above the height the program had there. nullopt for an unknown motion
// with nothing to say. A G01 where the program had G00 is slower, not lower.
LiftRisk MoveKind(std::uint32_t motions, std::uint32_t programMotions, bool across, bool xyPlane,
                  bool atOrAbove, bool* byHeight) {
  *byHeight = false;
  if (motions == MachineState::kAllMotions) return LiftRisk::kUnknownCode;
  if ((motions & 0xC) != 0) {
    // the same arc from higher up, in the XY plane, stays above it
    *byHeight = motions == programMotions && xyPlane && atOrAbove;
    return *byHeight ? LiftRisk::kPlain : LiftRisk::kArcMode;
  }
  if ((motions & MachineState::kNoMotion & ~programMotions) != 0) return LiftRisk::kMotionLost;
  if (!across) return LiftRisk::kPlain;
  *byHeight = atOrAbove;
  if (atOrAbove) return LiftRisk::kPlain;
  return (motions & 1) != 0 ? LiftRisk::kRapidAtDepth : LiftRisk::kFeedAcross;
}

// Why a lift decided at `line` stays, with the tool at `now` after the
// removal and at `program` in the program as written.
LiftDecision Why(std::uint32_t line, const Height& now, const Height& program) {
  LiftDecision why;
  why.line = line;
  why.heights = true;
  why.nowKnown = now.known;
  why.now = now.micro;
  why.programKnown = program.known;
  why.program = program.micro;
  return why;
}

// Appends a code ("G01", "G54.1", "M05") or a letter, a blank between, as
// far as `out` holds.
void AddWord(char (&out)[sizeof LiftDecision::words], char letter, int code, bool tenths) {
  char word[16];
  if (code < 0) {
    std::snprintf(word, sizeof word, "%c", letter);
  } else if (tenths && code % 10 != 0) {
    std::snprintf(word, sizeof word, "%c%d.%d", letter, code / 10, code % 10);
  } else {
    std::snprintf(word, sizeof word, "%c%02d", letter, tenths ? code / 10 : code);
  }
  const std::size_t used = std::strlen(out);
  const std::size_t need = std::strlen(word) + (used != 0 ? 1 : 0);
  if (used + need >= sizeof out) return;
  if (used != 0) out[used] = ' ';
  std::memcpy(out + used + (used != 0 ? 1 : 0), word, std::strlen(word) + 1);
}

// The letters of the axes among `letters` (a bit per letter), in the order
// a line names them.
void AddAxes(std::uint32_t letters, char (&out)[sizeof LiftDecision::words]) {
  for (const char letter : {'X', 'Y', 'Z', 'A', 'B', 'C', 'U', 'V', 'W'}) {
    if ((letters >> (letter - 'A')) & 1u) AddWord(out, letter, -1, false);
  }
}

// What a line that decided does: its M codes, its G codes (of the motions
// only the last), the letters of its axes.
void DescribeWords(const GcodeLine& line, char (&out)[sizeof LiftDecision::words]) {
  for (int i = 0; i < line.mCount; ++i) AddWord(out, 'M', line.m[i], false);
  int motion = -1;
  for (int i = 0; i < line.gCount; ++i) {
    if (line.g[i] <= 30 && line.g[i] % 10 == 0) {
      motion = line.g[i];
    } else {
      AddWord(out, 'G', line.g[i], true);
    }
  }
  if (motion >= 0) AddWord(out, 'G', motion, true);
  AddAxes(line.letters, out);
}

// The words a lift's Z line loses with it: its codes, then every other
// letter but its Z and N.
void DescribeLostWords(const GcodeLine& line, char (&out)[sizeof LiftDecision::words]) {
  for (int i = 0; i < line.mCount; ++i) AddWord(out, 'M', line.m[i], false);
  for (int i = 0; i < line.gCount; ++i) AddWord(out, 'G', line.g[i], true);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter != 'Z' && letter != 'N' && letter != 'M' && letter != 'G' && line.Has(letter)) {
      AddWord(out, letter, -1, false);
    }
  }
}

// The same for a plain line.
void DescribeWords(const PlainLine& line, char (&out)[sizeof LiftDecision::words]) {
  if (line.motion >= 0) AddWord(out, 'G', line.motion * 10, true);
  AddAxes(line.letters, out);
}

// Whether every M code of the line restates what is in force: the coolant
// (M08 while M08 is) or the spindle's direction (M03 while it turns that
// way, M05 while it stands). False for a line with none.
bool OnlyRestatedCodes(const GcodeLine& line, const MachineState& state) {
  if (line.mCount == 0) return false;
  for (int i = 0; i < line.mCount; ++i) {
    const int m = line.m[i];
    if ((m != state.coolant || m < 0) && (m != state.spindle || m < 0)) return false;
  }
  return true;
}

// The M of a Z line whose M codes only restate what is in force, and its S
// where it restates the speed in force: nothing is lost with them.
std::uint32_t RestatedCodes(const GcodeLine& zLine, const MachineState& state) {
  const bool speed =
      zLine.Has('S') && zLine.s.ok && state.speed >= 0 && zLine.s.micro == state.speed;
  return (OnlyRestatedCodes(zLine, state) ? LetterMask("M") : 0) | (speed ? LetterMask("S") : 0);
}

// A line as it runs; a block-skip line may or may not run.
void RunOn(MachineState* state, const GcodeLine& line, const LineCodes& codes) {
  if (!line.blockSkip) {
    RunLine(state, line, codes);
    return;
  }
  MachineState ran = *state;
  RunLine(&ran, line, codes);
  *state = Either(*state, ran);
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
    case LiftRisk::kUnknownCode:
      return "unknown-code";
    case LiftRisk::kMotionLost:
      return "motion-lost";
  }
  return "subprogram";
}

void LiftChecker::Advance(const ScanProgress& scan, const unsigned char* block, std::size_t size,
                          StreamPos offset) {
  m_liftLength = scan.liftLength;
  m_bytes.SetBlock(block, size, offset);
  WalkTo(std::max(m_walked, scan.decided));
  m_bytes.KeepFrom(m_walked);
}

void LiftChecker::WalkTo(StreamPos pos) {
  m_bytes.ForEachPiece(
      m_walked, pos, [this](const unsigned char* bytes, std::size_t count) { Walk(bytes, count); });
}

void LiftChecker::EndData() {
  if (m_dataEnded) return;
  m_dataEnded = true;
  EndText(m_reader.Finish());
  if (m_waiting) {  // the end of the data follows
    Settle(m_waiting->atOrAbove ? Verdict{LiftRisk::kPlain, true}
                                : Verdict{LiftRisk::kStopAtDepth, false},
           Why(m_line, m_state.z, m_kept.z));
  }
}

void LiftChecker::Finish() {
  EndData();
  SettleJumps();
}

StreamPos LiftChecker::Undecided() const {
  return m_inZLine || m_waiting ? m_liftAt : m_nextLift;
}

// Lines end at LF (memchr); a lift's body is left out, but for the first
// lift's, which says what every lift's first line says.
void LiftChecker::Walk(const unsigned char* p, std::size_t count) {
  const unsigned char* const end = p + count;
  m_piece = p;
  m_pieceAt = m_walked;
  m_pieceSize = count;
  while (p < end) {
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (m_walked < m_zAt) {
      p += PassLiftBody(p, left);
      continue;
    }
    const std::size_t span =
        m_nextLift - m_walked < left ? static_cast<std::size_t>(m_nextLift - m_walked) : left;
    if (span == 0) {  // a lift starts here: what is open before it ends
      StartLift();
      continue;
    }
    p += ReadLines(p, span, end);
  }
  m_recent.Add(end - count, count);
  m_piece = nullptr;
}

// Passes the bytes of the lift being passed up to its Z, at most `left` of
// them from `p`; the bytes passed.
std::size_t LiftChecker::PassLiftBody(const unsigned char* p, std::size_t left) {
  const auto skip = static_cast<std::size_t>(std::min<StreamPos>(left, m_zAt - m_walked));
  if (!m_safeLineRead) ReadSafeLine(p, skip);
  // The lift's line ends, its own LF and any a safe height holds: the same
  // in every lift, which is the same bytes up to its Z.
  const bool wholeLift = m_walked == m_liftAt && m_walked + skip == m_zAt;
  if (!wholeLift || !m_liftLineEnds) {
    const auto ends = static_cast<std::uint32_t>(std::count(p, p + skip, '\n'));
    if (wholeLift) m_liftLineEnds = ends;
    m_line += ends;
  } else {
    m_line += *m_liftLineEnds;
  }
  m_walked += skip;
  return skip;
}

// The first lift's "G00Z<safe>" line, `skip` bytes of it (and of its LF)
// from `p`: read, and once whole, what it says.
void LiftChecker::ReadSafeLine(const unsigned char* p, std::size_t skip) {
  const StreamPos lineEnd = m_zAt - 1;  // the lift's LF
  const StreamPos upTo = std::min<StreamPos>(m_walked + skip, lineEnd);
  if (upTo > m_walked) m_safeReader.Read(p, p + (upTo - m_walked));
  if (m_walked + skip != m_zAt) return;
  m_safeLine = m_safeReader.Finish();
  SortCodes(m_safeLine, &m_safeCodes);
  m_safeLineRead = true;
  m_safeLinePlain = SafeLineAlone(m_safeLine) && !m_safeLine.HasAny(kAcrossAxes);
}

// Reads on from `p`, at most `span` bytes before the next lift starts, with
// the fastest reader that reads the line as it stands; the bytes passed.
std::size_t LiftChecker::ReadLines(const unsigned char* p, std::size_t span,
                                   const unsigned char* end) {
  const std::size_t comment = *p == '\'' || *p == ';' ? PassCommentLine(p, p + span) : 0;
  if (comment != 0) return comment;
  const std::size_t near = m_inZLine || m_waiting ? RunPlainLineNearLift(p, p + span) : 0;
  if (near != 0) return near;
  const std::size_t run = PlainLinesMayRun() ? RunPlainLines(p, p + span, end) : 0;
  if (run != 0) return run;
  // A compact line may be read past the next lift's start, if it ends before.
  const unsigned char* compactEnd = nullptr;
  if (!m_lineOpen && ReadCompactLine(p, end, &m_compactLine, &compactEnd) &&
      static_cast<std::size_t>(compactEnd - p) < span) {
    const auto bytes = static_cast<std::size_t>(compactEnd + 1 - p);
    m_walked += bytes;
    EndText(m_compactLine);
    ++m_line;
    return bytes;
  }
  return ReadAnyLine(p, span);
}

// Reads with GcodeLineReader up to the line's LF or `span` bytes from `p`,
// whichever comes first; the bytes passed.
std::size_t LiftChecker::ReadAnyLine(const unsigned char* p, std::size_t span) {
  const auto* lineEnd = static_cast<const unsigned char*>(std::memchr(p, '\n', span));
  const unsigned char* stop = lineEnd != nullptr ? lineEnd : p + span;
  m_reader.Read(p, stop);
  m_lineOpen = true;
  auto bytes = static_cast<std::size_t>(stop - p);
  m_walked += bytes;
  if (lineEnd != nullptr) {
    EndText(m_reader.Finish());
    ++m_line;
    ++bytes;
    ++m_walked;
  } else if (m_walked == m_nextLift) {
    StartLift();
  }
  return bytes;
}

// Whether the lines ScanPlainLines finds only set the motion and the height
// here: no lift waits for its verdict, the scan is at a line start, and no
// cycle, other plane or incremental Z makes their moves do more.
bool LiftChecker::PlainLinesMayRun() const {
  return !m_waiting && !m_inZLine && !m_lineOpen && m_state.cycle == 0 && m_state.plane == 170 &&
         m_state.incremental == Mode::kOff;
}

// Runs the plain lines from `p` that end before `limit`, as RunProgramLine
// would, one by one: the last G word sets the motion, the last Z the height.
// The bytes passed.
std::size_t LiftChecker::RunPlainLines(const unsigned char* p, const unsigned char* limit,
                                       const unsigned char* end) {
  const PlainLines run = ScanPlainLines(p, limit, end);
  if (run.bytes == 0) return 0;
  if (run.words) m_state.started = true;
  if (run.lastG != nullptr) {
    m_state.motions = static_cast<std::uint8_t>(1u << PlainMotion(run.lastG));
  }
  if (run.lastZ != nullptr) m_state.z = HeightOf(ReadCompactNumber(run.lastZ + 1, end));
  m_line += run.lines;
  m_walked += static_cast<StreamPos>(run.bytes);
  return run.bytes;
}

// A line that is a comment from its first byte ("'" or ";", as a removed
// lift leaves its Z line; Walk calls this only where `p` holds one) and ends
// before `limit`: it does nothing, waiting lift or not. The bytes passed; 0
// for any other line.
std::size_t LiftChecker::PassCommentLine(const unsigned char* p, const unsigned char* limit) {
  if (m_lineOpen || m_inZLine) return 0;
  const auto* lf =
      static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(limit - p)));
  if (lf == nullptr) return 0;
  const auto bytes = static_cast<std::size_t>(lf + 1 - p);
  m_walked += bytes;
  ++m_line;
  return bytes;
}

// A lift's Z line, or a line after it while the lift waits for its verdict,
// when it is a plain line (ReadPlainLine) that ends before `limit` and the
// modes are plain: what EndZLine or RunProgramLine does with it, without
// reading it word by word. The bytes passed; 0 when it is not such a line.
std::size_t LiftChecker::RunPlainLineNearLift(const unsigned char* p, const unsigned char* limit) {
  if (m_lineOpen || !PlainModes(m_state)) return 0;
  if (m_inZLine) {
    // KindOfLift finds nothing to say about such a lift: it waits.
    if (!m_safeLinePlain || m_liftOnZLine || !m_prefix.Empty() ||
        m_state.compensation != Mode::kOff || m_state.macroCall != Mode::kOff) {
      return 0;
    }
  } else if (!m_waiting || !PlainModes(m_kept)) {
    return 0;
  }
  PlainLine line;
  if (!ReadPlainLine(p, limit, &line)) return 0;
  const Height z = line.z != nullptr ? HeightOf(line.zNumber) : Height();
  if (m_inZLine) {
    if (line.letters != LetterMask("Z")) return 0;
    m_inZLine = false;
    WaitAfterPlainZLine(z, SavingOf(line.zNumber));
  } else if (line.letters != 0) {  // an empty line does nothing
    JudgePlainLine(line, z);
  }
  m_walked += line.bytes;
  ++m_line;
  return line.bytes;
}

// EndZLine for a Z line that holds its Z alone, under plain modes, with no
// compensation or modal call, after a plain safe-height line and no text
// before the lift on its line.
void LiftChecker::WaitAfterPlainZLine(const Height& zLineHeight, const LiftSaving& saving) {
  Waiting waiting{m_checks->size() - 1, false, false, false, std::nullopt, saving, m_line};
  waiting.atOrAbove = AtOrAbove(m_state.z, zLineHeight);
  waiting.level = waiting.atOrAbove && m_state.z == zLineHeight;
  m_waiting = waiting;
  m_kept = m_state;  // and the lift's two lines run on it: G00, then the Z line's height
  m_kept.started = true;
  m_kept.motions = 1;
  m_kept.z = zLineHeight;
}

// RunProgramLine for a plain line, with m_state and m_kept under plain
// modes: Judge's verdict on it follows from its letters and its motion.
void LiftChecker::JudgePlainLine(const PlainLine& line, const Height& z) {
  const std::uint32_t motions =
      line.motion >= 0 ? 1u << line.motion : std::uint32_t{m_state.motions};
  const std::uint32_t programMotions =
      line.motion >= 0 ? 1u << line.motion : std::uint32_t{m_kept.motions};
  const bool mayArc = (motions & 0xC) != 0;
  std::optional<Verdict> verdict;
  if ((line.letters & kMoveAxes) != 0 || (mayArc && (line.letters & kIjk) != 0)) {
    bool byHeight = false;
    bool across = (line.letters & kAcrossAxes) != 0;
    if (across && !m_waiting->atOrAbove && (line.letters & kAcrossAxes & ~kXY) == 0) {
      across = !PlungeAtItsXY();
    }
    const LiftRisk kind =
        MoveKind(motions, programMotions, across, true, m_waiting->atOrAbove, &byHeight);
    verdict = Verdict{kind, byHeight};
  }
  if (verdict && IsPlain(verdict->kind)) {
    SettlePlain(*verdict);
  } else if (verdict) {
    LiftDecision why = Why(m_line, m_state.z, m_kept.z);
    DescribeWords(line, why.words);
    Settle(*verdict, why);
  } else {
    RunPlainLine(&m_kept, line, z);
  }
  RunPlainLine(&m_state, line, z);
}

// The text read so far ends: a line of the program or a lift's Z line.
void LiftChecker::EndText(const GcodeLine& line) {
  m_lineOpen = false;
  if (m_inZLine) {
    m_inZLine = false;
    EndZLine(line, false);
  } else {
    RunProgramLine(line);
  }
}

void LiftChecker::StartLift() {
  m_lifts.pop_front();
  m_nextLift = m_lifts.empty() ? kNoPos : m_lifts.front();
  m_liftOnZLine = m_inZLine;
  const bool textBefore = m_lineOpen;
  m_lineOpen = false;
  if (m_inZLine) {  // it starts on the Z line of the one before
    m_inZLine = false;
    EndZLine(m_reader.Finish(), true);
    m_prefix = GcodeLine();
  } else if (!textBefore) {  // it starts its line: nothing before it runs
    m_prefix.Clear();
  } else {  // the text before it, a line of its own
    m_prefix = m_reader.Finish();
    m_beforePrefix = m_state;
    RunProgramLine(m_prefix, &m_beforePrefix);
  }
  if (m_waiting) {  // its G00 Z is a move along Z alone
    const bool shifts = m_state.incremental != Mode::kOff && !m_waiting->level;
    Settle({shifts ? LiftRisk::kIncremental : LiftRisk::kPlain, false},
           Why(m_line, m_state.z, m_kept.z));
  }
  m_checks->Add(m_line, LiftRisk::kPlain);  // plain until judged
  m_liftLine = m_line;
  m_liftAt = m_walked;
  m_zAt = m_walked + m_liftLength - 1;
  m_inZLine = true;
}

// `before`, where given: the state before the line ran.
void LiftChecker::RunProgramLine(const GcodeLine& line, MachineState* before) {
  if (line.Empty()) return;
  LineCodes codes;
  SortCodes(line, &codes);
  NoteJumps(line, codes);
  if (m_waiting) {
    std::optional<Verdict> verdict = Judge(line, codes, &*m_waiting);
    if (verdict && line.blockSkip && IsPlain(verdict->kind)) verdict.reset();  // it may not run
    if (verdict) {
      LiftDecision why = Why(m_line, m_state.z, m_kept.z);
      if (!IsPlain(verdict->kind)) DescribeWords(line, why.words);
      Settle(*verdict, why);
    } else {
      RunOn(&m_kept, line, codes);
    }
  }
  if (before != nullptr) *before = m_state;
  RunOn(&m_state, line, codes);
  if (m_waiting && codes.reference && line.Has('Z')) {  // both went through a fixed point
    m_waiting->atOrAbove = AtOrAbove(m_state.z, m_kept.z);
    m_waiting->level = m_waiting->atOrAbove && m_state.z == m_kept.z;
  }
}

void LiftChecker::EndZLine(const GcodeLine& zLine, bool liftOnIt) {
  LineCodes zCodes;
  SortCodes(zLine, &zCodes);
  NoteJumps(zLine, zCodes);
  const std::size_t index = m_checks->size() - 1;
  const LiftSaving saving = SavingOf(zLine.z);
  if (const std::optional<LiftRisk> kind = KindOfLift(zLine, liftOnIt)) {
    m_checks->SetKind(index, *kind);  // kept: it runs as written
    m_checks->AddSaving(*kind, saving);
    LiftDecision why;  // its own lines decide: what goes with its Z line
    why.ordinal = static_cast<std::uint32_t>(index);
    why.line = m_liftLine;
    if (*kind == LiftRisk::kTargetLost || *kind == LiftRisk::kWordsLost) {
      why.line = m_line;
      DescribeLostWords(zLine, why.words);
    }
    m_checks->AddDecision(why);
    RunOn(&m_state, m_safeLine, m_safeCodes);
    RunOn(&m_state, zLine, zCodes);
    return;
  }
  Waiting waiting{index, false, false, false, std::nullopt, saving, m_line};
  if (m_state.incremental == Mode::kOn) {  // its two moves cancel out
    waiting.atOrAbove = waiting.level = true;
  } else {
    const Height zLineHeight = HeightOf(zLine.z);
    waiting.atOrAbove = AtOrAbove(m_state.z, zLineHeight);
    waiting.level = waiting.atOrAbove && m_state.z == zLineHeight;
  }
  if (m_prefix.Has('N')) waiting.number = NumberKey(m_prefix.n);
  m_waiting = waiting;
  m_kept = m_state;
  RunOn(&m_kept, m_safeLine, m_safeCodes);
  RunOn(&m_kept, zLine, zCodes);
  if (!m_prefix.Empty()) JudgePrefix();
}

// The text before the lift on its line ran where the tool was, not on the
// way up to the safe height with the lift's G00: it is judged as the first
// line after the lift, against the safe height, and any frame or tool length
// it takes is a change at another height. A lift it finds plain goes on
// waiting.
void LiftChecker::JudgePrefix() {
  LineCodes codes;
  SortCodes(m_prefix, &codes);
  // M03 while the spindle turns that way stops nothing
  if (!m_prefix.percent && OnlyRestatedCodes(m_prefix, m_beforePrefix)) codes.stop = false;
  Waiting onTheWayUp = *m_waiting;
  const Height safe = HeightOf(m_safeLine.z);
  onTheWayUp.atOrAbove =
      AtOrAbove(m_beforePrefix.z, safe) && (!m_prefix.Has('Z') || AtOrAbove(m_state.z, safe));
  onTheWayUp.level = false;
  MachineState after = m_beforePrefix;
  RunModes(&after, m_prefix);
  MachineState programAfter = after;  // the lift's G00 wins on its line
  programAfter.motions = 1;
  const std::optional<Verdict> verdict =
      JudgeLine(m_prefix, codes, onTheWayUp, after, programAfter);
  if (!verdict) return;
  if (!IsPlain(verdict->kind)) {
    LiftDecision why = Why(m_liftLine, m_beforePrefix.z, safe);
    DescribeWords(m_prefix, why.words);
    Settle(*verdict, why);
  } else if (verdict->byHeight) {
    m_waiting->byHeight = true;
  }
}

// What removing the lift whose Z line says `zLineValue` saves: its move up
// from where the tool is to the safe height and its move down to the Z
// line's value. Values are taken as millimetres, with or without a decimal
// point; where the height before is not known (or is the machine's top),
// the move up is taken from the Z line's value. Nothing where the values
// cannot be read.
LiftSaving LiftChecker::SavingOf(const GcodeNumber& zLineValue) const {
  const GcodeNumber& safe = m_safeLine.z;
  if (!safe.ok || !zLineValue.ok) return {};
  if (m_state.incremental == Mode::kOn) {  // G91: the two moves themselves
    return SavingOfLift(safe.micro, zLineValue.micro, m_zTimer);
  }
  const bool before = m_state.z.known && !(m_state.z == Height::Top());
  const std::int64_t from = before ? m_state.z.micro : zLineValue.micro;
  return SavingOfLift(safe.micro - from, safe.micro - zLineValue.micro, m_zTimer);
}

// The kinds that look at the lift itself; nullopt when none applies.
std::optional<LiftRisk> LiftChecker::KindOfLift(const GcodeLine& zLine, bool liftOnIt) const {
  if (zLine.HasAny(kAcrossAxes) || m_safeLine.HasAny(kAcrossAxes)) return LiftRisk::kTargetLost;
  const bool safeLineAlone = SafeLineAlone(m_safeLine);
  if (liftOnIt || m_liftOnZLine ||
      (zLine.letters & ~kZLineWords & ~RestatedCodes(zLine, m_state)) != 0 || Unusual(zLine) ||
      !safeLineAlone) {
    return LiftRisk::kWordsLost;
  }
  if (m_state.incremental == Mode::kUnknown || m_state.cycle < 0 ||
      m_state.compensation == Mode::kUnknown || m_state.macroCall == Mode::kUnknown) {
    return LiftRisk::kSubprogram;  // the modes in force cannot be told
  }
  if (m_state.incremental != Mode::kOff) {
    const bool cancels = m_state.incremental == Mode::kOn && m_safeLine.z.ok && zLine.z.ok &&
                         m_safeLine.z.micro + zLine.z.micro == 0;
    if (!cancels) return LiftRisk::kIncremental;
  }
  if (m_state.cycle != 0) return LiftRisk::kCycleActive;
  // a compensation in force, or one the text before the lift cancels where
  // the tool is
  const bool before = !m_prefix.Empty();
  if (m_state.compensation != Mode::kOff || m_state.macroCall != Mode::kOff ||
      (before &&
       (m_beforePrefix.compensation != Mode::kOff || m_beforePrefix.macroCall != Mode::kOff))) {
    return LiftRisk::kCompActive;
  }
  if (m_prefix.blockSkip) return LiftRisk::kSubprogram;
  return std::nullopt;
}

// Whether the line after the waiting lift's Z line names only the X and Y
// the tool is at (PlungeRestatesXY), read again from the bytes around the
// lift: those before the piece being read and the piece itself. The line
// must end within RecentBytes::kSize / 2 bytes after the lift, which every
// reading then holds with the same bytes before the lift.
bool LiftChecker::PlungeAtItsXY() const {
  if (!m_waiting || m_line != m_waiting->zLine + 1) return false;  // the line judged is that one
  constexpr std::size_t kHalf = RecentBytes::kSize / 2;
  const StreamPos from = m_liftAt > kHalf ? m_liftAt - kHalf : 0;
  const StreamPos held = m_piece != nullptr ? m_pieceAt + m_pieceSize : m_recent.End();
  const StreamPos to = std::min<StreamPos>(m_liftAt + kHalf, held);
  if (from < m_recent.Start() || to <= m_liftAt) return false;
  std::array<unsigned char, RecentBytes::kSize> bytes;
  for (StreamPos pos = from; pos < to; ++pos) {
    bytes[static_cast<std::size_t>(pos - from)] =
        pos >= m_recent.End() ? m_piece[pos - m_pieceAt] : m_recent.At(pos);
  }
  return PlungeRestatesXY(bytes.data(), static_cast<std::size_t>(to - from),
                          static_cast<std::size_t>(m_liftAt - from), m_liftLength, from == 0);
}

// The first line past the Z line that moves or is a barrier decides, in the
// order of the kinds; other lines (dwell, coolant, S, T, modes) look on. The
// lift's G00 set the motion: where the removal leaves another that is more
// than a G01 for it, a line found plain is looked on past, so that the first
// move decides.
std::optional<LiftChecker::Verdict> LiftChecker::Judge(const GcodeLine& line,
                                                       const LineCodes& codes, Waiting* waiting) {
  MachineState after = m_state;
  RunModes(&after, line);
  MachineState keptAfter = m_kept;
  RunModes(&keptAfter, line);
  std::optional<Verdict> verdict = JudgeLine(line, codes, *waiting, after, keptAfter);
  const bool newFrame =
      codes.newFrame || (codes.lengthWithZ && line.HasAny(kAcrossAxes) && !codes.axesAreData);
  if (newFrame && waiting->level) waiting->byHeight = true;  // taken at the same height as before
  const bool carried = (after.motions & ~keptAfter.motions & ~2u) != 0;
  if (!verdict || !IsPlain(verdict->kind) || !carried) return verdict;
  waiting->byHeight = waiting->byHeight || verdict->byHeight;
  return std::nullopt;
}

// Judge's verdict on one line: `after` and `keptAfter`, the modes after it
// with the lift removed and kept.
std::optional<LiftChecker::Verdict> LiftChecker::JudgeLine(const GcodeLine& line,
                                                           const LineCodes& codes,
                                                           const Waiting& waiting,
                                                           const MachineState& after,
                                                           const MachineState& keptAfter) {
  const Verdict plainByHeight{LiftRisk::kPlain, true};
  const auto unlessAbove = [&](LiftRisk kind) {
    return waiting.atOrAbove ? plainByHeight : Verdict{kind, false};
  };
  if (codes.call) return Verdict{LiftRisk::kSubprogram, false};
  if (codes.unknownCode) return Verdict{LiftRisk::kUnknownCode, false};
  if (codes.toolChange) return unlessAbove(LiftRisk::kToolChange);
  const bool across = line.HasAny(kAcrossAxes) && !codes.axesAreData;
  if ((codes.newFrame || (codes.lengthWithZ && across)) && !waiting.level) {
    return Verdict{LiftRisk::kOffsetChange, false};
  }
  if (codes.stop) return unlessAbove(LiftRisk::kStopAtDepth);
  const bool moves = line.HasAny(kMoveAxes) && !codes.axesAreData;
  if (after.cycle != 0 && (moves || line.Has('R'))) {  // a canned cycle starts
    if (after.cycle < 0) return Verdict{LiftRisk::kSubprogram, false};
    return unlessAbove(LiftRisk::kRapidAtDepth);
  }
  if (!moves && !(after.MayArc() && line.HasAny(kIjk))) return std::nullopt;
  if (codes.reference) {
    return across ? unlessAbove(LiftRisk::kRapidAtDepth) : Verdict{LiftRisk::kPlain, false};
  }
  if (after.incremental != Mode::kOff && !waiting.level) {
    return Verdict{LiftRisk::kIncremental, false};
  }
  bool byHeight = false;
  const bool onlyXY = (line.letters & kAcrossAxes & ~kXY) == 0;
  const bool alongZ = across && !waiting.atOrAbove && onlyXY && PlungeAtItsXY();
  const LiftRisk kind = MoveKind(after.motions, keptAfter.motions, across && !alongZ,
                                 after.plane == 170, waiting.atOrAbove, &byHeight);
  if (kind == LiftRisk::kPlain && !across && after.incremental != Mode::kOff) byHeight = true;
  return Verdict{kind, byHeight};
}

void LiftChecker::Settle(const Verdict& verdict, LiftDecision why) {
  if (IsPlain(verdict.kind)) {
    SettlePlain(verdict);
    return;
  }
  const Waiting& waiting = *m_waiting;
  m_checks->SetKind(waiting.index, verdict.kind);
  m_checks->AddSaving(verdict.kind, waiting.saving);
  why.ordinal = static_cast<std::uint32_t>(waiting.index);
  m_checks->AddDecision(why);
  m_waiting.reset();
  m_state = m_kept;  // kept: it ran as written
}

// Settle for a plain verdict, which needs no account of why.
void LiftChecker::SettlePlain(const Verdict& verdict) {
  const Waiting& waiting = *m_waiting;
  m_checks->SetKind(waiting.index, verdict.kind);
  m_checks->AddSaving(verdict.kind, waiting.saving);
  const PlainLift lift{static_cast<std::uint32_t>(waiting.index), waiting.saving};
  if (verdict.byHeight || waiting.byHeight) m_plainByHeight.push_back(lift);
  if (waiting.number) m_numbered.emplace_back(lift, *waiting.number);
  m_waiting.reset();
}

void LiftChecker::NoteJumps(const GcodeLine& line, const LineCodes& codes) {
  if (line.mCount == 0 && !line.gotoWord && !line.loopWord) return;
  m_jumps = m_jumps || codes.jump;
  if (line.gotoWord) {
    if (line.gotoTarget.ok) {
      AddTarget(line.gotoTarget);
    } else {
      m_anyTarget = true;
    }
  }
  if (line.HasM(97) || line.HasM(98) || (line.HasM(99) && line.Has('P'))) {
    if (line.Has('P')) AddTarget(line.p);
    if (line.Has('H')) AddTarget(line.h);
  }
}

void LiftChecker::AddTarget(const GcodeNumber& number) {
  AddTargetKey(NumberKey(number));
}

void LiftChecker::AddTargetKey(std::optional<std::uint32_t> key) {
  if (!key || m_targets.size() == kMaxTargets) {
    m_anyTarget = true;
  } else {
    m_targets.push_back(*key);
  }
}

// A lift whose line may be jumped to stays; in a program with jumps the
// height before a lift may come from elsewhere, so a lift plain only by its
// height stays too.
void LiftChecker::SettleJumps() {
  const auto keep = [this](const PlainLift& lift) {
    if (!IsPlain(m_checks->KindAt(lift.index))) return;
    m_checks->SetKind(lift.index, LiftRisk::kSubprogram);
    m_checks->MoveSaving(lift.saving, LiftRisk::kPlain, LiftRisk::kSubprogram);
    m_revised = true;
  };
  std::sort(m_targets.begin(), m_targets.end());
  if (m_jumps) {
    for (const PlainLift& lift : m_plainByHeight) keep(lift);
  }
  for (const auto& [lift, number] : m_numbered) {
    if (m_anyTarget || std::binary_search(m_targets.begin(), m_targets.end(), number)) {
      keep(lift);
    }
  }
}

}  // namespace zarvel
