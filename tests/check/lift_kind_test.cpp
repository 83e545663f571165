// What the lift check calls each lift: a table per kind, with the cases a
// machinist finds dangerous (false plains) and those where nothing is wrong
// (false alarms), then the G-code forms a controller accepts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "lift_check.h"
#include "lift_risk_words.h"
#include "stream_analyse.h"
#include "stream_io.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Short aliases for the check's kinds, so that a table row shows a program and its verdict side by
// side. They are constants of the same enum, so a row compares exactly what the check returns.
constexpr LiftRisk kPlain = LiftRisk::kPlain;
constexpr LiftRisk kLost = LiftRisk::kTargetLost;
constexpr LiftRisk kWords = LiftRisk::kWordsLost;
constexpr LiftRisk kIncr = LiftRisk::kIncremental;
constexpr LiftRisk kCycle = LiftRisk::kCycleActive;
constexpr LiftRisk kComp = LiftRisk::kCompActive;
constexpr LiftRisk kSub = LiftRisk::kSubprogram;
constexpr LiftRisk kTool = LiftRisk::kToolChange;
constexpr LiftRisk kOffset = LiftRisk::kOffsetChange;
constexpr LiftRisk kStop = LiftRisk::kStopAtDepth;
constexpr LiftRisk kRapid = LiftRisk::kRapidAtDepth;
constexpr LiftRisk kFeed = LiftRisk::kFeedAcross;
constexpr LiftRisk kArc = LiftRisk::kArcMode;
constexpr LiftRisk kUnknown = LiftRisk::kUnknownCode;
constexpr LiftRisk kNoMotion = LiftRisk::kMotionLost;

// One row of a table: a program and the verdict expected for each lift in it. A program with two
// lifts needs two kinds, because the lists are compared whole and an extra or absent verdict fails
// the row.
struct LiftCase {
  const char* name;
  // The full text with its line ends, since the tests hand it to the analysis byte for byte. One
  // row ends on a bare Z with no line end after it.
  std::string program;
  std::vector<LiftRisk> kinds;  // of each lift, in order
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of LiftCase. Without it a failing row would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const LiftCase& c, std::ostream* out) {
  *out << c.name;
}

// Turns a list of kinds into one line of text, so that a failed comparison shows readable names
// and not enum numbers. Order and count both stay visible, and an empty list gives an empty
// string.
std::string Names(const std::vector<LiftRisk>& kinds) {
  std::string names;
  // The blank goes in only once something is in the string, so two kinds give two names with one
  // blank between them and none at the ends. The std::string on the left makes the + join text.
  for (LiftRisk kind : kinds) names += std::string(names.empty() ? "" : " ") + LiftRiskName(kind);
  return names;
}

// Runs a program held in memory through the same stream analysis at a chosen block size and
// returns the kind of each lift in order. The checks inside are EXPECT and not ASSERT, because
// ASSERT can only be used in a function that returns void.
std::vector<LiftRisk> KindsIn(const std::string& program, std::size_t blockSize = kStreamBlock) {
  StreamAnalyseOptions options;
  options.wantChecks = true;
  options.blockSize = blockSize;
  StreamAnalysis result;
  // The analysis reads unsigned bytes. The pointer goes into the caller's string, which outlives
  // the call, so it stays valid for the whole read.
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  EXPECT_TRUE(StreamAnalyse(ReadFromMemory(bytes, program.size()), options, &result));
  // The analysis counts lifts as well as checking them. Comparing the two numbers catches a lift
  // that was counted but got no verdict, or the reverse, whatever the row itself expects.
  EXPECT_EQ(result.checks.size(), result.analysis.liftCount);
  std::vector<LiftRisk> kinds;
  for (const LiftCheck check : result.checks) kinds.push_back(check.kind);
  return kinds;
}

// An empty fixture: it only fixes the row type. The tables are tied to it by the INSTANTIATE lines
// further down, and each row then becomes a test of its own.
class LiftKindTable : public ::testing::TestWithParam<LiftCase> {};

// Runs a row once at the default block size. Rows whose verdict must also hold across block ends
// go through PlungeTable instead.
TEST_P(LiftKindTable, CallsEachLift) {
  const LiftCase& c = GetParam();
  EXPECT_EQ(Names(KindsIn(c.program)), Names(c.kinds)) << test::Printable(c.program);
}

// The lift rises to Z50. and its next line comes down to the Z line, so taking both out leaves the
// tool where it was before. The strings and tables here are filled at start-up in the order they
// stand, so a string has to be defined above the tables that use it.
const std::string kLift = "G00Z50.";  // a lift's first line; its Z line follows

// The tool at a known height: the first G00Z names the safe height, so the
// program starts with one.
std::string At(const std::string& height) {
  // Gives two lines in one string, so it can stand as a single item in a list of lines. The second
  // line starts with G00 and not Z, so the pair is no lift itself: a row with kAt5 and one kLift
  // expects one kind. The height needs its decimal point to count as known.
  return "G00Z50.\r\nG00Z" + height;
}
const std::string kAt5 = At("5.");  // above Z2.

// Two things make a lift plain. Either the next motion goes along Z alone, or the tool is known to
// be no lower than the Z line: from Z5. with a Z line at 2, X60.Y5. crosses 3 higher than before.
// Under G91 the moves +50 and -50 add up to 0. In the last row the first lift is kept for its M08,
// so the second starts from 2, below its Z line at 3, and is a rapid at depth.
const LiftCase kPlainCases[] = {
    {"a plunge next", Crlf({"G01X0.", kLift, "Z2.", "Z-1.", "X5."}), {kPlain}},
    {"a G01 plunge next", Crlf({"G00X0.", kLift, "Z2.", "G01Z-1.F100", "X5."}), {kPlain}},
    {"a G43 with Z: a move along Z", Crlf({"G01X0.", kLift, "Z2.", "G43H2Z5."}), {kPlain}},
    {"G28 with Z alone", Crlf({"G01X0.", kLift, "Z2.", "G28Z0."}), {kPlain}},
    {"neither: coolant, S, T, dwell, comments, N",
     Crlf({"G01X0.", kLift, "Z2.", "M08", "S1000", "T2", "(NEXT)", "G04P100", "N5", "M09", "Z-1."}),
     {kPlain}},
    // false alarms: the tool stays higher than the program had it
    {"after G00Z5., a rapid across", Crlf({kAt5, kLift, "Z2.", "X60.Y5."}), {kPlain}},
    {"after G00Z5., a feed across", Crlf({"G01Z5.F500", kLift, "Z2.", "X60.Y5."}), {kPlain}},
    {"after G91G28Z0., G90", Crlf({"G91G28Z0.", "G90", kLift, "Z2.", "X60.Y5."}), {kPlain}},
    {"after a cycle that ended at its R plane",
     Crlf({kAt5, "G99G81X0.Y0.Z-5.R2.F100", "X10.", "G80", kLift, "Z2.", "G00X60.Y5."}),
     {kPlain}},
    {"at a known height: a stop", Crlf({kAt5, kLift, "Z2.", "M05", "M30"}), {kPlain}},
    {"at a known height: a tool change", Crlf({kAt5, kLift, "Z2.", "T2M06"}), {kPlain}},
    {"at a known height: the end", Crlf({kAt5, kLift, "Z2."}), {kPlain}},
    {"at the same height: a new offset", Crlf({At("2."), kLift, "Z2.", "G55", "X5."}), {kPlain}},
    {"under G91, the two moves cancel", Crlf({"G91", kLift, "Z-50.", "X5."}), {kPlain}},
    {"a lift next: its G00 goes along Z alone",
     Crlf({"G01X0.", kLift, "Z2.", kLift, "Z2.", "Z-1."}),
     {kPlain, kPlain}},
    {"a kept lift leaves the tool at its Z line",
     Crlf({kAt5, kLift, "Z2.M08", "X5.", kLift, "Z3.", "X6."}),
     {kWords, kRapid}},
};

// Deleting the Z line also deletes any other axis word on it, so the tool would not reach that
// position. Height is no excuse: the row from Z5. is still lost. With X5. and M08 on the same line
// the lost target is what gets named. An X inside parentheses is a comment and loses nothing.
const LiftCase kTargetLostCases[] = {
    {"Z line with X", Crlf({"G01X0.", kLift, "Z2.X5.", "Z-1."}), {kLost}},
    {"Z line with y, blanks", Crlf({"G01X0.", kLift, "Z2. y 5.", "G02X1.R1."}), {kLost}},
    {"Z line with A", Crlf({"G00X0.", kLift, "Z2.A90.", "X5."}), {kLost}},
    {"Z line with X and M08", Crlf({kAt5, kLift, "Z2.X5.M08", "X5."}), {kLost}},
    {"Z line's X in parentheses", Crlf({"G01X0.", kLift, "Z2.(X5.)", "Z-1."}), {kPlain}},
};

// Another word on the Z line may go only if it repeats what is already in force. After S1000M03, a
// Z line with S1000M03 loses nothing, while S12000M03 does; S1000. and S1000 are the same speed.
// M00, M19, a tool change or an unknown code makes the state uncertain, and then even the same
// word counts as lost. An S9000 buried in a run of plain moves must still be noticed. In the last
// row one line is both the first lift's Z line and the second lift's start.
const LiftCase kWordsLostCases[] = {
    {"coolant on the Z line", Crlf({kAt5, kLift, "Z2.M08", "X5."}), {kWords}},
    {"tool length on the Z line", Crlf({kAt5, kLift, "Z5.G43H2", "X5."}), {kWords}},
    {"a feed on the Z line", Crlf({kAt5, kLift, "Z2.F1000", "X5."}), {kWords}},
    {"a motion code on the Z line", Crlf({"G00X0.", kLift, "Z2.G01F300", "X5."}), {kWords}},
    {"a variable set on the Z line", Crlf({kAt5, kLift, "Z2.#1=5", "Z-1."}), {kWords}},
    {"a Z without a number, at the end", Crlf({"G01X0."}) + kLift + "\r\nZ", {kWords}},
    {"an N on the Z line loses nothing", Crlf({kAt5, kLift, "Z2.N5", "X5."}), {kPlain}},
    {"coolant restated on the Z line", Crlf({"M08", "G01X0.", kLift, "Z2.M08", "Z-1."}), {kPlain}},
    {"M09 restated after M09", Crlf({"M08", "M09", "G01X0.", kLift, "Z2.M09", "Z-1."}), {kPlain}},
    {"M09 on the Z line while M08 is on",
     Crlf({"M08", "G01X0.", kLift, "Z2.M09", "Z-1."}),
     {kWords}},
    {"M07 while M08 is on", Crlf({"M08", "G01X0.", kLift, "Z2.M07", "Z-1."}), {kWords}},
    {"coolant and another M", Crlf({"M08", "G01X0.", kLift, "Z2.M08M05", "Z-1."}), {kWords}},
    {"M03 while the spindle turns that way",
     Crlf({"S1000M03", "G01X0.", kLift, "Z2.M03", "Z-1."}),
     {kPlain}},
    {"M05 while the spindle stands",
     Crlf({"M03", "M05", "G01X0.", kLift, "Z2.M05", "Z-1."}),
     {kPlain}},
    {"spindle and coolant restated",
     Crlf({"M03M08", "G01X0.", kLift, "Z2.M08M03", "Z-1."}),
     {kPlain}},
    {"M04 while M03 turns", Crlf({"M03", "G01X0.", kLift, "Z2.M04", "Z-1."}), {kWords}},
    {"M03 with the spindle not known", Crlf({"G01X0.", kLift, "Z2.M03", "Z-1."}), {kWords}},
    {"M03 with the speed in force",
     Crlf({"S1000M03", "G01X0.", kLift, "Z2.S1000M03", "Z-1."}),
     {kPlain}},
    {"the speed in force alone", Crlf({"M03S1000", "G01X0.", kLift, "Z2.S1000", "Z-1."}), {kPlain}},
    {"the speed written otherwise",
     Crlf({"S1000.M03", "G01X0.", kLift, "Z2.S1000M03", "Z-1."}),
     {kPlain}},
    {"another speed", Crlf({"S1000M03", "G01X0.", kLift, "Z2.S12000M03", "Z-1."}), {kWords}},
    {"a speed never set", Crlf({"M03", "G01X0.", kLift, "Z2.S1000M03", "Z-1."}), {kWords}},
    {"the speed changed on a move",
     Crlf({"S1000M03", "G01X5.S9000", "X0.", kLift, "Z2.S1000M03", "Z-1."}),
     {kWords}},
    {"the speed changed on a move before the lift's line",
     Crlf({"S1000M03", "G01X0.", "X5.S9000", kLift, "Z2.S1000", "Z-1."}),
     {kWords}},
    {"the speed changed among many plain lines",
     Crlf({"S1000M03", "G01X0.Y0.", "X1.Y1.", "X2.Y2.", "X3.Y3.", "X4.Y4.", "X5.Y5.S9000", "X6.Y6.",
           "X7.Y7.", "X8.Y8.", "X9.Y9.", "X10.Y10.", "X11.Y11.", "X12.Y12.", "X13.Y13.", "X14.Y14.",
           kLift, "Z2.S1000M03", "Z-1."}),
     {kWords}},
    {"the speed changed on the plunge after a lift",
     Crlf({"S1000M03", "G01X0.", kLift, "Z2.", "G01Z-1.S9000", "X5.", kLift, "Z2.S1000", "Z-1."}),
     {kPlain, kWords}},
    {"the speed not known after a tool change",
     Crlf({"S1000M03", "T2M06", "M03", "G01X0.", kLift, "Z2.S1000M03", "Z-1."}),
     {kWords}},
    {"the speed not known after M19 with an S",
     Crlf({"S1000M03", "M19S1000", "M03", "G01X0.", kLift, "Z2.S1000M03", "Z-1."}),
     {kWords}},
    {"a speed that cannot be read",
     Crlf({"S1000M03", "S#1", "G01X0.", kLift, "Z2.S1000", "Z-1."}),
     {kWords}},
    {"the spindle not known after M00",
     Crlf({"M03", "M00", "G01X0.", kLift, "Z2.M03", "Z-1."}),
     {kWords}},
    {"the spindle not known after a tool change",
     Crlf({"M03", "T2M06", "G01X0.", kLift, "Z2.M03", "Z-1."}),
     {kWords}},
    {"the spindle not known after M19",
     Crlf({"M03", "M19", "G01X0.", kLift, "Z2.M03", "Z-1."}),
     {kWords}},
    {"the spindle not known after a code the check does not know",
     Crlf({"M03", "M88", "G01X0.", kLift, "Z2.M03", "G01Z-1."}),
     {kWords}},
    {"the coolant not known after a code the check does not know",
     Crlf({"M08", "M88", "G01X0.", kLift, "Z2.M08", "G01Z-1."}),
     {kWords}},
    {"a lift on the Z line of the one before",
     Crlf({"G01X0.", kLift, "Z" + kLift, "Z1.", "Y5."}),
     {kWords, kWords}},
};

// In G91 the lift's two moves add to the position instead of setting it. With G91, G00Z50. and Z2.
// the tool rises 52, and deleting them shifts what follows by that much. Where G91 comes only
// after the lift, the gap between the heights is carried on: from Z5. instead of Z2., an
// incremental Z-1. ends at 4 instead of 1. With both heights at 2 there is no gap, so the last row
// is plain.
const LiftCase kIncrementalCases[] = {
    {"G91 at the lift", Crlf({kAt5, "G91", kLift, "Z2.", "Z-1."}), {kIncr}},
    {"G91 on the lift's line", Crlf({kAt5, "G91" + kLift, "Z2.", "X5."}), {kIncr}},
    {"an incremental Z move next", Crlf({kAt5, kLift, "Z2.", "G91", "Z-1."}), {kIncr}},
    {"an incremental move across next", Crlf({"G01Z-1.", kLift, "Z2.", "G91X5."}), {kIncr}},
    {"incremental, and the heights equal", Crlf({At("2."), kLift, "Z2.", "G91Z-3."}), {kPlain}},
};

// The lift's G00 is also what cancels a drilling cycle. With G81 still in force, deleting it would
// turn the X5. after the lift into another hole, even from a known height. G80 or a G01 before the
// lift has already ended the cycle, so those rows are judged by the plunge that follows.
const LiftCase kCycleCases[] = {
    {"a cycle in force at the lift",
     Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", kLift, "Z2.", "X5."}),
     {kCycle}},
    {"a G73 in force", Crlf({kAt5, "G73X0.Y0.Z-5.R2.Q1.F100", kLift, "Z2.", "X5."}), {kCycle}},
    {"G80 ends it", Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", "G80", kLift, "Z2.", "G01Z-1."}), {kPlain}},
    {"a G01 ends it",
     Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", "G01X1.", kLift, "Z2.", "Z-1."}),
     {kPlain}},
};

// Here the next move is a plunge, which would be plain on its own, so the verdict comes from the
// mode alone. Under G66 the macro is called after each block that moves, so deleting the lift's
// moves would delete calls too. G40 and G67 before the lift clear the mode.
const LiftCase kCompCases[] = {
    {"G41 in force", Crlf({"G41D1X0.", kLift, "Z2.", "Z-1."}), {kComp}},
    {"G42 in force", Crlf({"G42D1X0.", kLift, "Z2.", "Z-1."}), {kComp}},
    {"a modal macro call in force", Crlf({"G66P9000", kLift, "Z2.", "Z-1."}), {kComp}},
    {"G40 ends it", Crlf({"G41D1X0.", "G40X1.", kLift, "Z2.", "Z-1."}), {kPlain}},
    {"G67 ends the macro call", Crlf({"G66P9000", "G67", kLift, "Z2.", "Z-1."}), {kPlain}},
};

// Calls, returns and variables lead to motion the check cannot read from the lines that follow, so
// a known height does not help. N10 on the lift's line matters only if a jump names 10, and the
// GOTO may stand after the lift, so the verdict can depend on later text. In a program with jumps
// a lift plain by height alone becomes risky, while one with a plunge next needs no height and
// stays plain. A block-skip plunge is passed over, and the X5. after it decides.
const LiftCase kSubprogramCases[] = {
    {"a subprogram at depth", Crlf({"G01Z-3.", kLift, "Z2.", "M98P2000"}), {kSub}},
    {"a subprogram at a known height", Crlf({kAt5, kLift, "Z2.", "M98P2000"}), {kSub}},
    {"a macro call", Crlf({kAt5, kLift, "Z2.", "G65P9010A1."}), {kSub}},
    {"a return", Crlf({kAt5, kLift, "Z2.", "M99"}), {kSub}},
    {"a variable", Crlf({kAt5, kLift, "Z2.", "#1=5", "Z-1."}), {kSub}},
    {"an expression", Crlf({kAt5, kLift, "Z2.", "X[#1+2.]"}), {kSub}},
    {"a lift on a block-skip line", Crlf({"G01X0.", "/" + kLift, "Z2.", "Z-1."}), {kSub}},
    {"a block-skip plunge may not run", Crlf({"G01X0.", kLift, "Z2.", "/Z-1.", "X5."}), {kFeed}},
    {"a lift whose line is a jump target",
     Crlf({"G01X0.", "N10" + kLift, "Z2.", "Z-1.", "X5.", "GOTO10"}),
     {kSub}},
    {"the target of an M99 P", Crlf({"G01X0.", "N10" + kLift, "Z2.", "Z-1.", "M99P10"}), {kSub}},
    {"an N no jump goes to", Crlf({"G01X0.", "N10" + kLift, "Z2.", "Z-1.", "GOTO20"}), {kPlain}},
    {"in a program with jumps, a lift plain by its height",
     Crlf({kAt5, kLift, "Z2.", "X60.", "N20G01Z-1.", "GOTO20"}),
     {kSub}},
    {"in a program with jumps, a plunge next",
     Crlf({kAt5, kLift, "Z2.", "Z-1.", "WHILE[#1LT3]DO1", "END1"}),
     {kPlain}},
};

// A tool change at Z-3. instead of Z2. is the risk; the same T2M06 from a known Z5. stands in the
// plain table. T2 alone only preselects, so the check reads on and the M6 on the next line
// decides.
const LiftCase kToolChangeCases[] = {
    {"M06 at depth", Crlf({"G01Z-3.", kLift, "Z2.", "T2M06"}), {kTool}},
    {"M6 after a preselection", Crlf({"G01Z-3.", kLift, "Z2.", "T2", "M6"}), {kTool}},
};

// These codes change what a coordinate means, so being higher is no excuse: the rows from Z5. are
// risky as well. Only equal heights clear a new offset, as the G55 row in the plain table shows.
// G43 with a Z word counts as a move along Z, but G43H2 alone does not.
const LiftCase kOffsetCases[] = {
    {"a work offset", Crlf({"G01Z-3.", kLift, "Z2.", "G55", "X5."}), {kOffset}},
    {"G54.1", Crlf({kAt5, kLift, "Z2.", "G54.1P1", "X5."}), {kOffset}},
    {"G92", Crlf({"G01Z-3.", kLift, "Z2.", "G92X0.Y0.Z0."}), {kOffset}},
    {"G52", Crlf({kAt5, kLift, "Z2.", "G52X10."}), {kOffset}},
    {"G10 on an offset", Crlf({kAt5, kLift, "Z2.", "G10L2P1Z-5."}), {kOffset}},
    {"tool length without Z", Crlf({kAt5, kLift, "Z2.", "G43H2", "Z5."}), {kOffset}},
    {"units", Crlf({kAt5, kLift, "Z2.", "G20"}), {kOffset}},
    {"a rotation", Crlf({kAt5, kLift, "Z2.", "G68X0.Y0.R45."}), {kOffset}},
};

// A stop or a spindle change would happen at Z-3. instead of at the Z line. Running out of text
// counts like M30, and a dwell is passed over until the M05 after it. In the last row the height
// is written 5 without a point, which a controller may take as 5 of its smallest steps, so the
// height stays unknown and counts as too low.
const LiftCase kStopCases[] = {
    {"the program ends at depth", Crlf({"G01Z-3.", kLift, "Z100.", "M05", "M30"}), {kStop}},
    {"M30 next", Crlf({"G01Z-3.", kLift, "Z2.", "M30"}), {kStop}},
    {"M00", Crlf({"G01Z-3.", kLift, "Z2.", "M00"}), {kStop}},
    {"M01", Crlf({"G01Z-3.", kLift, "Z2.", "M1"}), {kStop}},
    {"M03", Crlf({"G01Z-3.", kLift, "Z2.", "M03S1000"}), {kStop}},
    {"M19", Crlf({"G01Z-3.", kLift, "Z2.", "M19"}), {kStop}},
    {"a percent", Crlf({"G01Z-3.", kLift, "Z2.", "%"}), {kStop}},
    {"the end of the data", Crlf({"G01Z-3.", kLift, "Z2."}), {kStop}},
    {"after a dwell", Crlf({"G01Z-3.", kLift, "Z2.", "G04X1.", "M05"}), {kStop}},
    {"a height without a point is not known", Crlf({At("5"), kLift, "Z2.", "M05"}), {kStop}},
};

// The move after the lift crosses in rapid, and the tool is lower than the Z line or its height is
// unknown. A tool change or an arc out of the XY plane makes the check forget a Z5. it knew. After
// a G99 cycle the tool stands at R, here 1 against a Z line at 2. With no motion code before the
// lift, G00 is assumed.
const LiftCase kRapidCases[] = {
    {"no motion code before: G0 as at power-on", Crlf({kLift, "Z2.", "X5."}), {kRapid}},
    {"G00 set before the lift", Crlf({"G00X0.", kLift, "Z2.", "Y5."}), {kRapid}},
    {"G0 on the moving line", Crlf({"G01X0.F300", kLift, "Z2.", "G0X5."}), {kRapid}},
    {"below the Z line", Crlf({At("1."), kLift, "Z2.", "X5."}), {kRapid}},
    {"G28 across", Crlf({"G01Z-3.", kLift, "Z2.", "G28X0.Y0."}), {kRapid}},
    {"G53 across", Crlf({"G01Z-3.", kLift, "Z2.", "G53X0."}), {kRapid}},
    {"a cycle starts", Crlf({"G01Z-3.", kLift, "Z2.", "G81X5.Y5.Z-5.R2.F100"}), {kRapid}},
    {"a G99 cycle from below its Z line",
     Crlf({At("10."), "G99G81X0.Y0.Z-5.R1.F100", "G80", kLift, "Z2.", "G00X60.Y5."}),
     {kRapid}},
    {"the tool's Z lost to a tool change", Crlf({kAt5, "T2M06", kLift, "Z2.", "X5."}), {kRapid}},
    {"the tool's Z lost to an arc out of the XY plane",
     Crlf({kAt5, "G18G02X5.Z0.R5.", "G00", kLift, "Z2.", "X5."}),
     {kRapid}},
};

// The lift's G00 made the next X5. a rapid. With the lift gone, the G01 from before it is in force
// again and the same line feeds across at the old depth. A G01 written before G00Z on the lift's
// own line counts as well, because the text before G00Z stays.
const LiftCase kFeedCases[] = {
    {"G01 set before the lift", Crlf({"G01X0.F300", kLift, "Z2.", "X5."}), {kFeed}},
    {"the lift's own G00 does not count", Crlf({"G1X0.", "G00Z50.", "Z2.", "Y5."}), {kFeed}},
    {"mode set on the line before", Crlf({"G00X0.", "G01", kLift, "Z2.", "X5."}), {kFeed}},
    {"mode set by the text before the lift",
     Crlf({"G00X0.", "G01 " + kLift, "Z2.", "X5."}),
     {kFeed}},
    {"a feed across after a plunge", Crlf({"G01Z-3.", kLift, "Z2.", "G01X5."}), {kFeed}},
};

// A bare X5.Y5. after the lift ran as a straight rapid; under a G02 left in force it would become
// an arc, so height does not help. An arc the program writes itself keeps its path in the XY
// plane, and then only height matters: from Z-3. it is risky, from Z5. plain. In G18, Z is part of
// the arc, so a different starting height changes its shape.
const LiftCase kArcCases[] = {
    {"G2 modal", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "X5.Y5."}), {kArc}},
    {"G03 on the moving line", Crlf({"G01X0.", kLift, "Z2.", "G03X5.Y0.R2.5"}), {kArc}},
    {"a Z-only arc", Crlf({"G01X0.", kLift, "Z2.", "G2Z-1.I1."}), {kArc}},
    {"a Z-only move under G2", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "Z-1."}), {kArc}},
    {"a full circle by I alone", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "I5."}), {kArc}},
    {"at any height", Crlf({kAt5, "G02X0.Y0.R1.", kLift, "Z2.", "X5.Y5."}), {kArc}},
    {"an arc the program also makes, from below",
     Crlf({"G01Z-3.", kLift, "Z2.", "G02X5.Y0.R2.5"}),
     {kArc}},
    {"the same arc from above, out of the XY plane",
     Crlf({kAt5, kLift, "Z2.", "G18G02X5.Z0.R5."}),
     {kArc}},
    {"the same arc from above: it stays above",
     Crlf({kAt5, kLift, "Z2.", "G02X5.Y0.R2.5"}),
     {kPlain}},
    {"the same helix from above", Crlf({kAt5, kLift, "Z2.", "G03X5.Y0.Z-1.R2.5"}), {kPlain}},
};

// Whatever stands before G00Z on the lift's line stays and runs where the
// tool is: judged against the safe height, where the program ran it.
const std::string kAtDepth = "G01X0.Z-3.F300";

// Puts words in front of G00Z50. on the lift's line. A G01 plunge follows the Z line and would be
// plain on its own, so a risky verdict can only come from the prefix or the state set up before
// it.
std::string PrefixedLift(const std::string& before, const std::string& prefix) {
  return Crlf({before, prefix + kLift, "Z2.", "G01Z-1.", "X5."});
}

// M05 from Z10. is risky although 10 is above the Z line at 2, because the height that counts is
// 50; from Z60. it is plain. A length offset taken up here is risky even at Z50. exactly, unlike a
// new work offset after the lift at equal heights. X10.Z-1. from Z60. starts high enough but ends
// below 50, so it is a rapid at depth. Restating the spindle's present state stays plain.
const LiftCase kPrefixCases[] = {
    {"N", PrefixedLift(kAtDepth, "N10"), {kPlain}},
    {"N and a blank", PrefixedLift(kAtDepth, "N10 "), {kPlain}},
    {"modes alone", PrefixedLift(kAtDepth, "G90G17"), {kPlain}},
    {"G40 with no compensation in force", PrefixedLift(kAtDepth, "G40"), {kPlain}},
    {"coolant, feed, speed", PrefixedLift(kAtDepth, "M09F500S1000"), {kPlain}},
    {"G80 ends a cycle",
     PrefixedLift(Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100"}) + "X5.", "G80"),
     {kPlain}},
    {"G40 cancels the compensation at depth", PrefixedLift("G41D1" + kAtDepth, "G40"), {kComp}},
    {"G43H1: a length taken up at depth", PrefixedLift(kAtDepth, "G43H1"), {kOffset}},
    {"G49", PrefixedLift(kAtDepth, "G49"), {kOffset}},
    {"G43H1 at the safe height still", PrefixedLift("G00Z50.", "G43H1"), {kOffset}},
    {"M05", PrefixedLift(kAtDepth, "M05"), {kStop}},
    {"M03 while the spindle turns that way", PrefixedLift("M03\r\n" + kAtDepth, "M03"), {kPlain}},
    {"M04 while M03 turns", PrefixedLift("M03\r\n" + kAtDepth, "M04"), {kStop}},
    {"M05 while the spindle stands", PrefixedLift("M05\r\n" + kAtDepth, "M05"), {kPlain}},
    {"M00", PrefixedLift(kAtDepth, "M00"), {kStop}},
    {"M01", PrefixedLift(kAtDepth, "M01"), {kStop}},
    {"X10.: a feed across", PrefixedLift(kAtDepth, "X10."), {kFeed}},
    {"X10. under G00", PrefixedLift("G00X0.Z-3.", "X10."), {kRapid}},
    {"X10. under G02", PrefixedLift("G02X0.Y0.Z-3.R5.", "X10."), {kArc}},
    {"T2M06", PrefixedLift(kAtDepth, "T2M06"), {kTool}},
    {"a subprogram", PrefixedLift(kAtDepth, "M98P100"), {kSub}},
    {"a code the check does not know", PrefixedLift(kAtDepth, "M88"), {kUnknown}},
    {"M05 above the Z line, below the safe height", PrefixedLift(At("10."), "M05"), {kStop}},
    {"M05 at or above the safe height", PrefixedLift(At("60."), "M05"), {kPlain}},
    {"X10. above the safe height", PrefixedLift(At("60."), "X10."), {kPlain}},
    {"a Z down to below the safe height", PrefixedLift(At("60."), "X10.Z-1."), {kRapid}},
};

// The lift's G00 set the motion; the removal leaves the one before it, which
// decides the first move past any barrier the height lets pass.
std::string ArcThenLift(const std::string& barrier, const std::string& move) {
  // The tool is at Z50. and the Z line at 10, so the barrier line itself passes on height. The
  // check has to read on to the move: with the lift gone, X50.Y50. no longer follows a G00 but the
  // G02 before it.
  return Crlf({"G00Z50.", "G02X10.Y0.R80.", kLift, "Z10.", barrier, move, "Z2.", "G01Z-1.", "M30"});
}

// A barrier that passes on height does not end the search; a motion code on the move, or alone on
// a line before it, does. Going from G00 to G01 at Z50. instead of 10 is only slower, so it stays
// plain. A G80 with no cycle before it leaves no motion at all, while after G81 and G80 the G02
// from before the cycle is what counts. In the last row both lifts' G00s are set aside, so the
// second still falls back on that G02.
const LiftCase kMotionCases[] = {
    {"M05", ArcThenLift("M05", "X50.Y50."), {kArc}},
    {"M00", ArcThenLift("M00", "X50.Y50."), {kArc}},
    {"M01", ArcThenLift("M01", "X50.Y50."), {kArc}},
    {"M03S8000", ArcThenLift("M03S8000", "X50.Y50."), {kArc}},
    {"M06T2", ArcThenLift("M06T2", "X50.Y50."), {kArc}},
    {"G28Z0.", ArcThenLift("G28Z0.", "X50.Y50."), {kArc}},
    {"G30Z0.", ArcThenLift("G30Z0.", "X50.Y50."), {kArc}},
    {"G91G28Z0.", ArcThenLift("G91G28Z0.", "X50.Y50."), {kArc}},
    {"a plunge under the arc", ArcThenLift("M05", "Z5."), {kArc}},
    {"the move says G00", ArcThenLift("M05", "G00X50.Y50."), {kPlain}},
    {"the move says G01", ArcThenLift("M05", "G01X50.Y50."), {kPlain}},
    {"a G00 alone before the move", ArcThenLift("G00", "X50.Y50."), {kPlain}},
    {"G01 for G00 from above: slower, not lower",
     Crlf({"G00Z50.", "G01X10.Y0.", kLift, "Z10.", "M05", "X50.Y50."}),
     {kPlain}},
    {"after a cycle and G80, the arc before it",
     Crlf({"G00Z50.", "G02X10.Y0.R80.", "G98G81X0.Y0.Z-5.R2.F100", "G80", kLift, "Z10.", "M05",
           "X50.Y50."}),
     {kArc}},
    {"after G80, no motion", Crlf({"G00Z50.", "G80", kLift, "Z10.", "X50.Y50."}), {kNoMotion}},
    {"after G80, a plunge without G", Crlf({"G00Z50.", "G80", kLift, "Z10.", "Z-1."}), {kNoMotion}},
    {"after G80, the move says G00", Crlf({"G00Z50.", "G80", kLift, "Z10.", "G00X5."}), {kPlain}},
    {"the next lift's G00 goes along Z alone",
     Crlf({"G00Z50.", "G02X10.Y0.R80.", kLift, "Z10.", "M05", kLift, "Z10.", "X50.Y50."}),
     {kPlain, kArc}},
};

// A code the check does not know may move or set the motion: the lift it
// comes after is risky, and the lifts after it only while the motion or the
// height it may have changed is not set again.
std::string UnknownThenLifts(const std::string& code) {
  // The unknown code comes before the first move, and G00Z50. then sets motion and height afresh.
  // Three lifts follow. The last is followed by Z-1. without a G, so it is plain only if the G01
  // written since the code is trusted as the motion in force.
  return Crlf({"G90G17G40G80", code, "G00Z50.", "G00X0.Y0.", "Z2.", "G01Z-1.F300", "X10.", kLift,
               "Z2.", "G01Z-1.", "X20.", kLift, "Z2.", "G01Z-1.", "X30.", kLift, "Z2."}) +
         "Z-1.\r\n";
}

// The rows built by UnknownThenLifts show that one odd code near the start does not condemn the
// whole program. Directly after a lift such a code decides, even from a known Z5. Before a lift it
// matters only through what the next move inherits: Z-1. would take a motion that may have
// changed, while G01Z-1. brings its own.
const LiftCase kUnknownCases[] = {
    {"G05P10000", UnknownThenLifts("G05P10000"), {kPlain, kPlain, kPlain}},
    {"M88", UnknownThenLifts("M88"), {kPlain, kPlain, kPlain}},
    {"M10", UnknownThenLifts("M10"), {kPlain, kPlain, kPlain}},
    {"G61.1", UnknownThenLifts("G61.1"), {kPlain, kPlain, kPlain}},
    {"G187", UnknownThenLifts("G187"), {kPlain, kPlain, kPlain}},
    {"G43.4", UnknownThenLifts("G43.4H1"), {kPlain, kPlain, kPlain}},
    {"M13", UnknownThenLifts("M13"), {kPlain, kPlain, kPlain}},
    {"M41", UnknownThenLifts("M41"), {kPlain, kPlain, kPlain}},
    {"M51", UnknownThenLifts("M51"), {kPlain, kPlain, kPlain}},
    {"M211", UnknownThenLifts("M211"), {kPlain, kPlain, kPlain}},
    {"G12.1", UnknownThenLifts("G12.1"), {kPlain, kPlain, kPlain}},
    {"G100T1 and G54.1P1", UnknownThenLifts("G100T1\r\nG54.1P1"), {kPlain, kPlain, kPlain}},
    {"after a lift",
     Crlf({kAtDepth, kLift, "Z2.", "M88", "G01Z-1.", "X5.", kLift, "Z2.", "G01Z-1."}),
     {kUnknown, kPlain}},
    {"G12.1 after a lift", Crlf({kAt5, kLift, "Z2.", "G12.1", "Z-1."}), {kUnknown}},
    {"a machine's own M code after a lift", Crlf({kAt5, kLift, "Z2.", "M50", "Z-1."}), {kUnknown}},
    {"before a lift, the motion not set again",
     Crlf({kAtDepth, "M88", kLift, "Z2.", "Z-1."}),
     {kUnknown}},
    {"before a lift, the plunge sets the motion",
     Crlf({kAtDepth, "M88", kLift, "Z2.", "G01Z-1."}),
     {kPlain}},
};

// A G98 cycle goes back to its initial level (or higher, where R is), a
// G99 cycle to R; a cycle with neither written, to the lower of the two.
std::string HoleGroups(const std::string& retract, const std::string& r) {
  // Two holes, each followed by a lift to a Z line at 2, starting from Z10. The second verdict
  // depends on the first: a plain lift leaves the tool at the cycle's return height, a kept one
  // leaves it at 2, and the second cycle starts from there.
  return Crlf({At("10."), retract + "G81X0.Y0.Z-5.R" + r + "F100", "X5.", "G80", kLift, "Z2.",
               "G00X20.Y0.", retract + "G81X20.Y0.Z-5.R" + r + "F100", "G80", kLift, "Z2.",
               "G00X40.Y0."});
}

// With R at 1, G98 returns to 10 and is plain, G99 stops at 1 and is risky. With neither written,
// the lower of 10 and 1 is taken, so it is risky too. With R at 3 all three forms end no lower
// than 2. In the last row the initial level is 1 and R is 5, and the level of 1 is what counts.
const LiftCase kHoleGroupCases[] = {
    {"G98, R below the Z line", HoleGroups("G98", "1."), {kPlain, kPlain}},
    {"G98, R above the Z line", HoleGroups("G98", "3."), {kPlain, kPlain}},
    {"G99, R below the Z line", HoleGroups("G99", "1."), {kRapid, kRapid}},
    {"G99, R above the Z line", HoleGroups("G99", "3."), {kPlain, kPlain}},
    {"neither, R below the Z line", HoleGroups("", "1."), {kRapid, kRapid}},
    {"neither, R above the Z line", HoleGroups("", "3."), {kPlain, kPlain}},
    {"G98, the initial level below the Z line",
     Crlf({At("1."), "G98G81X0.Y0.Z-5.R5.F100", "G80", kLift, "Z2.", "G00X20.Y0."}),
     {kRapid}},
};

// The tool at Z-1. at X-3. Y-3., fed there.
const std::string kAtXY = Crlf({"G00Z50.", "X0.Y0.", "G01Z-1.F300", "X-3.Y-3."});
// Sixty plain lines along Z alone, 360 bytes: more than the check reads
// again before a lift.
std::string ZMoves() {
  std::string lines;
  // Z moves leave X and Y alone, so the tool is still at X-3. Y-3. afterwards; only the distance
  // back to the line that set them grows.
  for (int i = 0; i < 60; ++i) lines += "Z-1.\r\n";
  return lines;
}

// A plunge may name X and Y if both are where the tool already is, because it then goes along Z
// alone. Values are compared as numbers, so X-3.000 matches X-3., while X-4. would cut across from
// the old depth. The position must be proved from nearby lines: an M08 or G92 in between, a long
// run of Z moves, an F200 line after the Z line or blanks in the move leave it unproved, and the
// lift is then called risky. In the last row X5. after the first plunge is the new position, with
// Y still at -3.
const LiftCase kPlungeCases[] = {
    {"X and Y where the tool is", kAtXY + Crlf({kLift, "Z2.", "G01X-3.Y-3.Z-2.", "X5."}), {kPlain}},
    {"written otherwise", kAtXY + Crlf({kLift, "Z2.", "G01X-3.000Y-3.Z-2.", "X5."}), {kPlain}},
    {"X alone", kAtXY + Crlf({kLift, "Z2.", "G01X-3.Z-2.", "X5."}), {kPlain}},
    {"in rapid", kAtXY + Crlf({kLift, "Z2.", "G00X-3.Y-3.Z-2.", "X5."}), {kPlain}},
    {"after an arc that ends there",
     Crlf({"G00Z50.", "X0.Y0.", "G01Z-1.F300", "G02X-3.Y-3.I1.J0."}) +
         Crlf({kLift, "Z2.", "G01X-3.Y-3.Z-2.", "X5."}),
     {kPlain}},
    {"Z moves since the tool got there",
     kAtXY + Crlf({"Z-1.5", kLift, "Z2.", "G01X-3.Y-3.Z-2."}),
     {kPlain}},
    {"another X", kAtXY + Crlf({kLift, "Z2.", "G01X-4.Y-3.Z-2.", "X5."}), {kFeed}},
    {"another Y", kAtXY + Crlf({kLift, "Z2.", "G01X-3.Y-2.Z-2.", "X5."}), {kFeed}},
    {"another axis too", kAtXY + Crlf({kLift, "Z2.", "G01X-3.Y-3.A5.Z-2.", "X5."}), {kFeed}},
    {"Y never set",
     Crlf({"G00Z50.", "X0.", "G01Z-1.F300", "X-3."}) + Crlf({kLift, "Z2.", "G01X-3.Y-3.Z-2."}),
     {kFeed}},
    {"a line of another kind since",
     kAtXY + Crlf({"M08", kLift, "Z2.", "G01X-3.Y-3.Z-2."}),
     {kFeed}},
    {"a new origin since", kAtXY + Crlf({"G92X0.Y0.", kLift, "Z2.", "G01X-3.Y-3.Z-2."}), {kFeed}},
    {"set too far before the lift",
     kAtXY + ZMoves() + Crlf({kLift, "Z2.", "G01X-3.Y-3.Z-2."}),
     {kFeed}},
    {"a line between the Z line and the move",
     kAtXY + Crlf({kLift, "Z2.", "F200", "G01X-3.Y-3.Z-2."}),
     {kFeed}},
    {"the move written with blanks", kAtXY + Crlf({kLift, "Z2.", "G01 X-3. Y-3. Z-2."}), {kFeed}},
    {"words before G00Z on the lift's line",
     kAtXY + Crlf({"F300G00Z50.", "Z2.", "G01X-3.Y-3.Z-2."}),
     {kFeed}},
    {"the next lift's plunge too",
     kAtXY + Crlf({kLift, "Z2.", "G01X-3.Y-3.Z-2.", "X5.", kLift, "Z2.", "G01X5.Y-3.Z-2."}),
     {kPlain, kPlain}},
};

// Separate from LiftKindTable so that these rows run at several block sizes. Their verdict rests
// on lines before the lift, which may have arrived in an earlier block.
class PlungeTable : public ::testing::TestWithParam<LiftCase> {};

TEST_P(PlungeTable, CallsEachLiftInBlocksOfAnySize) {
  const LiftCase& c = GetParam();
  // Blocks of one byte split every word and line end. Blocks of 7 cut the 15 bytes of
  // G01X-3.Y-3.Z-2. at least twice. The last size is the one the other tables use by default.
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{61}, kStreamBlock}) {
    // The expected kinds are the same for each size, since where a block ends must not change a
    // verdict. The size is added to the message because the program alone would not tell which
    // pass failed.
    EXPECT_EQ(Names(KindsIn(c.program, block)), Names(c.kinds))
        << test::Printable(c.program) << "\nblocks of " << block;
  }
}

// A table runs only once it is listed here. The first argument becomes part of the test's name and
// must differ between tables that share a fixture. Rows are numbered by position, so a row put in
// the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(AlongZ, PlungeTable, ::testing::ValuesIn(kPlungeCases));
INSTANTIATE_TEST_SUITE_P(Plain, LiftKindTable, ::testing::ValuesIn(kPlainCases));
INSTANTIATE_TEST_SUITE_P(TargetLost, LiftKindTable, ::testing::ValuesIn(kTargetLostCases));
INSTANTIATE_TEST_SUITE_P(WordsLost, LiftKindTable, ::testing::ValuesIn(kWordsLostCases));
INSTANTIATE_TEST_SUITE_P(Incremental, LiftKindTable, ::testing::ValuesIn(kIncrementalCases));
INSTANTIATE_TEST_SUITE_P(CycleActive, LiftKindTable, ::testing::ValuesIn(kCycleCases));
INSTANTIATE_TEST_SUITE_P(CompActive, LiftKindTable, ::testing::ValuesIn(kCompCases));
INSTANTIATE_TEST_SUITE_P(Subprogram, LiftKindTable, ::testing::ValuesIn(kSubprogramCases));
INSTANTIATE_TEST_SUITE_P(ToolChange, LiftKindTable, ::testing::ValuesIn(kToolChangeCases));
INSTANTIATE_TEST_SUITE_P(OffsetChange, LiftKindTable, ::testing::ValuesIn(kOffsetCases));
INSTANTIATE_TEST_SUITE_P(StopAtDepth, LiftKindTable, ::testing::ValuesIn(kStopCases));
INSTANTIATE_TEST_SUITE_P(RapidAtDepth, LiftKindTable, ::testing::ValuesIn(kRapidCases));
INSTANTIATE_TEST_SUITE_P(FeedAcross, LiftKindTable, ::testing::ValuesIn(kFeedCases));
INSTANTIATE_TEST_SUITE_P(ArcMode, LiftKindTable, ::testing::ValuesIn(kArcCases));
INSTANTIATE_TEST_SUITE_P(BeforeTheLift, LiftKindTable, ::testing::ValuesIn(kPrefixCases));
INSTANTIATE_TEST_SUITE_P(MotionCarried, LiftKindTable, ::testing::ValuesIn(kMotionCases));
INSTANTIATE_TEST_SUITE_P(UnknownCode, LiftKindTable, ::testing::ValuesIn(kUnknownCases));
INSTANTIATE_TEST_SUITE_P(HoleGroups, LiftKindTable, ::testing::ValuesIn(kHoleGroupCases));

// The forms a controller reads alike give the same kind: a feed across after
// a plunge, and the same with the tool above the Z line.
struct FormCase {
  const char* name;
  std::vector<std::string> lines;  // a lift "G00Z50." | "Z2." among them
  // A single kind, because each form holds exactly one lift.
  LiftRisk kind;
};

// The Z line is at 2 throughout, so Z2.0001 is above and plain, Z1.9999 below and a feed across.
// The Z-9. in parentheses must not pass for a plunge, and the unclosed (G0 ends with its line, so
// X5. is still read. Of G00G01 on one line the later code holds. G2.5 must not be read as G2,
// which would give an arc.
const FormCase kFormCases[] = {
    {"compact", {"G01Z-3.F300", "G00Z50.", "Z2.", "X5."}, kFeed},
    {"N numbers", {"N10G01Z-3.F300", "N20G00Z50.", "Z2.", "N30X5."}, kFeed},
    {"N numbers with blanks", {"N10 G01 Z-3. F300", "N20 G00Z50.", "Z2.", "N30 X5."}, kFeed},
    {"blanks inside words", {"G 0 1 Z - 3 . F 300", "G00Z50.", "Z 2 .", "X 5 ."}, kFeed},
    {"tabs", {"G01\tZ-3.", "G00Z50.", "Z2.", "\tX5."}, kFeed},
    {"lower case", {"g01z-3.f300", "G00Z50.", "Z2.", "x5."}, kFeed},
    {"G1, G01, G001, G1.0", {"G1Z-3.", "G001", "G1.0", "G00Z50.", "Z2.", "X5."}, kFeed},
    {"comments of every kind",
     {"G01Z-3.(G00 Z9.)", "G00Z50.", "Z2.", "(Z-9.)", "; G00 Z9.", "' G00 Z9.", "(G0", "X5."},
     kFeed},
    {"several words per line",
     {"N5G90G17G40G01Z-3.F300S1000M08", "G00Z50.", "Z2.", "T2X5.Y5."},
     kFeed},
    {"G0, G00, G000", {"G0Z-3.", "G00Z50.", "Z2.", "G000X5."}, kRapid},
    {"G00 after G01", {"G01Z-3.", "G00Z50.", "Z2.", "G00G01X5."}, kFeed},
    {"G2.5: a code the check does not know",
     {"G01Z-3.", "G2.5", "G00Z50.", "Z2.", "X5."},
     kUnknown},
    {"above: compact", {"G01Z5.F500", "G00Z50.", "Z2.", "X5."}, kPlain},
    {"above: blanks and lower case", {"g00 z 5.0", "G00Z50.", "Z2.", "x 5."}, kPlain},
    {"above: decimals", {"G01Z2.0001", "G00Z50.", "Z2.", "X5."}, kPlain},
    {"below: decimals", {"G01Z1.9999", "G00Z50.", "Z2.", "X5."}, kFeed},
    {"above: comments and N", {"N1G01Z5.(SAFE)", "N2G00Z50.", "Z2.;UP", "N3X5."}, kPlain},
};

TEST(LiftKind, ReadsEveryFormAlike) {
  // All forms run inside one test, so the trace is what names the failing one. EXPECT lets the
  // remaining forms run after a failure.
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(KindsIn(Crlf(c.lines))), Names({c.kind})) << test::Printable(Crlf(c.lines));
  }
}

// The lines a kept lift leaves run as written; the lift after it is judged
// from the Z line's height, the one after a removed lift from the height
// before it.
TEST(LiftKind, JudgesEachLiftFromTheHeightTheOneBeforeLeft) {
  // The first lift is plain because 5 is not below 2, and its removal leaves the tool at 5. That
  // is also not below 4, so the second is plain too.
  const std::string lines = Crlf({kAt5, kLift, "Z2.", "X5.", kLift, "Z4.", "X6."});
  EXPECT_EQ(Names(KindsIn(lines)), Names({kPlain, kPlain}));
  // M08 on the Z line keeps the first lift, so the tool really comes down to 2. The second lift
  // then starts below its Z line at 4, and X6. would be a rapid at depth.
  const std::string kept = Crlf({kAt5, kLift, "Z2.M08", "X5.", kLift, "Z4.", "X6."});
  EXPECT_EQ(Names(KindsIn(kept)), Names({kWords, kRapid}));
}

// Why each risky lift stays, as the dialog's question names it: the lift's
// line and kind, then the line that decided, what on it did and the two
// heights; nothing more where the lift's own lines decided.
struct WhyCase {
  const char* name;
  std::string program;
  // The exact sentence shown to the user, compared character by character, so a change of wording
  // in the messages has to be repeated here.
  std::string line;  // of its one lift
};

TEST(LiftKind, NamesTheLineThatDecidesAndBothHeights) {
  const WhyCase cases[] = {
      {"a stop", Crlf({"G00Z50.", "G01Z-3.F300", kLift, "Z2.", "M05", "X5."}),
       "第 3 行：主轴停止、程序暂停或结束时，刀具低于原程序的高度；第 5 行 M05：刀具在 "
       "Z-3.（原程序在 Z2.）"},
      {"before G00Z, against the safe height",
       Crlf({"G00Z150.", "G01Z-3.F300", "M05G00Z150.", "Z2.", "G01Z-1."}),
       "第 3 行：主轴停止、程序暂停或结束时，刀具低于原程序的高度；第 3 行 M05：刀具在 "
       "Z-3.（原程序在 Z150.）"},
      {"a feed across, decimals", Crlf({"G00Z50.", "G01Z-0.25F300", kLift, "Z2.5", "G01X5.Y1."}),
       "第 3 行：刀具低于原程序的高度进给横移；第 5 行 G01 X Y：刀具在 Z-0.25（原程序在 Z2.5）"},
      {"a height not known", Crlf({"G01X0.", kLift, "Z2.", "T2M06"}),
       "第 2 行：刀具低于原程序的高度时换刀；第 4 行 M06：刀具在未知高度（原程序在 Z2.）"},
      {"the lift's own lines", Crlf({"G01X0.", kLift, "Z2.X5.", "Z-1."}),
       "第 2 行：抬刀行上的坐标会一同被删除，刀具到不了那个位置；第 3 行：X"},
      {"the words its Z line loses", Crlf({"G00Z50.", "G00Z5.", kLift, "Z2.M08F500", "X5."}),
       "第 3 行：抬刀行上的其他指令会一同被删除，不再执行；第 4 行：M08 F"},
      {"the modes at the lift", Crlf({"G00Z50.", "G91", kLift, "Z2.", "X5."}),
       "第 3 行：增量方式下少了抬刀的高度差，后面的移动整体偏移"},
  };
  for (const WhyCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamAnalyseOptions options;
    options.wantChecks = true;
    StreamAnalysis result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.program.data());
    // ASSERT and not EXPECT: the lines below read the result, which means nothing if the analysis
    // failed. It leaves the whole test, so the later cases do not run either.
    ASSERT_TRUE(StreamAnalyse(ReadFromMemory(bytes, c.program.size()), options, &result));
    // Must hold before the next line, which takes the first check and decision 0 without looking
    // whether they exist. It also ties the two together: with one lift, index 0 can only belong to
    // that check.
    ASSERT_EQ(result.checks.size(), 1u);
    EXPECT_EQ(LiftRiskLine(*result.checks.begin(), result.checks.DecisionOf(0)), c.line);
  }
}

}  // namespace
}  // namespace zarvel
