// What the lift check calls each lift: a table per kind, with the cases a
// machinist finds dangerous (false plains) and those where nothing is wrong
// (false alarms), then the G-code forms a controller accepts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "lift_check.h"
#include "stream_analyse.h"
#include "stream_io.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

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

struct LiftCase {
  const char* name;
  std::string program;
  std::vector<LiftRisk> kinds;  // of each lift, in order
};

void PrintTo(const LiftCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Names(const std::vector<LiftRisk>& kinds) {
  std::string names;
  for (LiftRisk kind : kinds) names += std::string(names.empty() ? "" : " ") + LiftRiskName(kind);
  return names;
}

std::vector<LiftRisk> KindsIn(const std::string& program) {
  StreamAnalyseOptions options;
  options.wantChecks = true;
  StreamAnalysis result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  EXPECT_TRUE(StreamAnalyse(ReadFromMemory(bytes, program.size()), options, &result));
  EXPECT_EQ(result.checks.size(), result.analysis.liftCount);
  std::vector<LiftRisk> kinds;
  for (const LiftCheck check : result.checks) kinds.push_back(check.kind);
  return kinds;
}

class LiftKindTable : public ::testing::TestWithParam<LiftCase> {};

TEST_P(LiftKindTable, CallsEachLift) {
  const LiftCase& c = GetParam();
  EXPECT_EQ(Names(KindsIn(c.program)), Names(c.kinds)) << test::Printable(c.program);
}

const std::string kLift = "G00Z50.";  // a lift's first line; its Z line follows

// The tool at a known height: the first G00Z names the safe height, so the
// program starts with one.
std::string At(const std::string& height) {
  return "G00Z50.\r\nG00Z" + height;
}
const std::string kAt5 = At("5.");  // above Z2.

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
     Crlf({kAt5, "G99G81X0.Y0.Z-5.R2.F100", "X10.", "G80", kLift, "Z2.", "X60.Y5."}),
     {kPlain}},
    {"after a G98 cycle: the lower of R and the initial level",
     Crlf({At("10."), "G81X0.Y0.Z-5.R3.F100", "G80", kLift, "Z2.", "X60.Y5."}),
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

const LiftCase kTargetLostCases[] = {
    {"Z line with X", Crlf({"G01X0.", kLift, "Z2.X5.", "Z-1."}), {kLost}},
    {"Z line with y, blanks", Crlf({"G01X0.", kLift, "Z2. y 5.", "G02X1.R1."}), {kLost}},
    {"Z line with A", Crlf({"G00X0.", kLift, "Z2.A90.", "X5."}), {kLost}},
    {"Z line with X and M08", Crlf({kAt5, kLift, "Z2.X5.M08", "X5."}), {kLost}},
    {"Z line's X in parentheses", Crlf({"G01X0.", kLift, "Z2.(X5.)", "Z-1."}), {kPlain}},
};

const LiftCase kWordsLostCases[] = {
    {"coolant on the Z line", Crlf({kAt5, kLift, "Z2.M08", "X5."}), {kWords}},
    {"tool length on the Z line", Crlf({kAt5, kLift, "Z5.G43H2", "X5."}), {kWords}},
    {"a feed on the Z line", Crlf({kAt5, kLift, "Z2.F1000", "X5."}), {kWords}},
    {"a motion code on the Z line", Crlf({"G00X0.", kLift, "Z2.G01F300", "X5."}), {kWords}},
    {"a variable set on the Z line", Crlf({kAt5, kLift, "Z2.#1=5", "Z-1."}), {kWords}},
    {"a Z without a number, at the end", Crlf({"G01X0."}) + kLift + "\r\nZ", {kWords}},
    {"an N on the Z line loses nothing", Crlf({kAt5, kLift, "Z2.N5", "X5."}), {kPlain}},
    {"a lift on the Z line of the one before",
     Crlf({"G01X0.", kLift, "Z" + kLift, "Z1.", "Y5."}),
     {kWords, kWords}},
};

const LiftCase kIncrementalCases[] = {
    {"G91 at the lift", Crlf({kAt5, "G91", kLift, "Z2.", "Z-1."}), {kIncr}},
    {"G91 on the lift's line", Crlf({kAt5, "G91" + kLift, "Z2.", "X5."}), {kIncr}},
    {"an incremental Z move next", Crlf({kAt5, kLift, "Z2.", "G91", "Z-1."}), {kIncr}},
    {"an incremental move across next", Crlf({"G01Z-1.", kLift, "Z2.", "G91X5."}), {kIncr}},
    {"incremental, and the heights equal", Crlf({At("2."), kLift, "Z2.", "G91Z-3."}), {kPlain}},
};

const LiftCase kCycleCases[] = {
    {"a cycle in force at the lift",
     Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", kLift, "Z2.", "X5."}),
     {kCycle}},
    {"a G73 in force", Crlf({kAt5, "G73X0.Y0.Z-5.R2.Q1.F100", kLift, "Z2.", "X5."}), {kCycle}},
    {"G80 ends it", Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", "G80", kLift, "Z2.", "Z-1."}), {kPlain}},
    {"a G01 ends it",
     Crlf({kAt5, "G81X0.Y0.Z-5.R2.F100", "G01X1.", kLift, "Z2.", "Z-1."}),
     {kPlain}},
};

const LiftCase kCompCases[] = {
    {"G41 in force", Crlf({"G41D1X0.", kLift, "Z2.", "Z-1."}), {kComp}},
    {"G42 in force", Crlf({"G42D1X0.", kLift, "Z2.", "Z-1."}), {kComp}},
    {"a modal macro call in force", Crlf({"G66P9000", kLift, "Z2.", "Z-1."}), {kComp}},
    {"G40 ends it", Crlf({"G41D1X0.", "G40X1.", kLift, "Z2.", "Z-1."}), {kPlain}},
    {"G67 ends the macro call", Crlf({"G66P9000", "G67", kLift, "Z2.", "Z-1."}), {kPlain}},
};

const LiftCase kSubprogramCases[] = {
    {"a subprogram at depth", Crlf({"G01Z-3.", kLift, "Z2.", "M98P2000"}), {kSub}},
    {"a subprogram at a known height", Crlf({kAt5, kLift, "Z2.", "M98P2000"}), {kSub}},
    {"a macro call", Crlf({kAt5, kLift, "Z2.", "G65P9010A1."}), {kSub}},
    {"a return", Crlf({kAt5, kLift, "Z2.", "M99"}), {kSub}},
    {"a variable", Crlf({kAt5, kLift, "Z2.", "#1=5", "Z-1."}), {kSub}},
    {"an expression", Crlf({kAt5, kLift, "Z2.", "X[#1+2.]"}), {kSub}},
    {"a code the check does not know", Crlf({kAt5, kLift, "Z2.", "G12.1", "Z-1."}), {kSub}},
    {"a machine's own M code", Crlf({kAt5, kLift, "Z2.", "M50", "Z-1."}), {kSub}},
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

const LiftCase kToolChangeCases[] = {
    {"M06 at depth", Crlf({"G01Z-3.", kLift, "Z2.", "T2M06"}), {kTool}},
    {"M6 after a preselection", Crlf({"G01Z-3.", kLift, "Z2.", "T2", "M6"}), {kTool}},
};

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

const LiftCase kRapidCases[] = {
    {"no motion code before: G0 as at power-on", Crlf({kLift, "Z2.", "X5."}), {kRapid}},
    {"G00 set before the lift", Crlf({"G00X0.", kLift, "Z2.", "Y5."}), {kRapid}},
    {"G0 on the moving line", Crlf({"G01X0.F300", kLift, "Z2.", "G0X5."}), {kRapid}},
    {"below the Z line", Crlf({At("1."), kLift, "Z2.", "X5."}), {kRapid}},
    {"G28 across", Crlf({"G01Z-3.", kLift, "Z2.", "G28X0.Y0."}), {kRapid}},
    {"G53 across", Crlf({"G01Z-3.", kLift, "Z2.", "G53X0."}), {kRapid}},
    {"a cycle starts", Crlf({"G01Z-3.", kLift, "Z2.", "G81X5.Y5.Z-5.R2.F100"}), {kRapid}},
    {"a G98 cycle from below its Z line",
     Crlf({At("10."), "G81X0.Y0.Z-5.R1.F100", "G80", kLift, "Z2.", "X60.Y5."}),
     {kRapid}},
    {"the tool's Z lost to a tool change", Crlf({kAt5, "T2M06", kLift, "Z2.", "X5."}), {kRapid}},
    {"the tool's Z lost to an arc out of the XY plane",
     Crlf({kAt5, "G18G02X5.Z0.R5.", "G00", kLift, "Z2.", "X5."}),
     {kRapid}},
};

const LiftCase kFeedCases[] = {
    {"G01 set before the lift", Crlf({"G01X0.F300", kLift, "Z2.", "X5."}), {kFeed}},
    {"the lift's own G00 does not count", Crlf({"G1X0.", "G00Z50.", "Z2.", "Y5."}), {kFeed}},
    {"mode set on the line before", Crlf({"G00X0.", "G01", kLift, "Z2.", "X5."}), {kFeed}},
    {"mode set by the text before the lift",
     Crlf({"G00X0.", "G01 " + kLift, "Z2.", "X5."}),
     {kFeed}},
    {"a feed across after a plunge", Crlf({"G01Z-3.", kLift, "Z2.", "G01X5."}), {kFeed}},
};

const LiftCase kArcCases[] = {
    {"G2 modal", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "X5.Y5."}), {kArc}},
    {"G03 on the moving line", Crlf({"G01X0.", kLift, "Z2.", "G03X5.Y0.R2.5"}), {kArc}},
    {"a Z-only arc", Crlf({"G01X0.", kLift, "Z2.", "G2Z-1.I1."}), {kArc}},
    {"a Z-only move under G2", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "Z-1."}), {kArc}},
    {"a full circle by I alone", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "I5."}), {kArc}},
    {"at any height", Crlf({kAt5, "G02X0.Y0.R1.", kLift, "Z2.", "X5.Y5."}), {kArc}},
};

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

// The forms a controller reads alike give the same kind: a feed across after
// a plunge, and the same with the tool above the Z line.
struct FormCase {
  const char* name;
  std::vector<std::string> lines;  // a lift "G00Z50." | "Z2." among them
  LiftRisk kind;
};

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
    {"G2.5: a code the check does not know", {"G01Z-3.", "G2.5", "G00Z50.", "Z2.", "X5."}, kSub},
    {"above: compact", {"G01Z5.F500", "G00Z50.", "Z2.", "X5."}, kPlain},
    {"above: blanks and lower case", {"g00 z 5.0", "G00Z50.", "Z2.", "x 5."}, kPlain},
    {"above: decimals", {"G01Z2.0001", "G00Z50.", "Z2.", "X5."}, kPlain},
    {"below: decimals", {"G01Z1.9999", "G00Z50.", "Z2.", "X5."}, kFeed},
    {"above: comments and N", {"N1G01Z5.(SAFE)", "N2G00Z50.", "Z2.;UP", "N3X5."}, kPlain},
};

TEST(LiftKind, ReadsEveryFormAlike) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(KindsIn(Crlf(c.lines))), Names({c.kind})) << test::Printable(Crlf(c.lines));
  }
}

// The lines a kept lift leaves run as written; the lift after it is judged
// from the Z line's height, the one after a removed lift from the height
// before it.
TEST(LiftKind, JudgesEachLiftFromTheHeightTheOneBeforeLeft) {
  const std::string lines = Crlf({kAt5, kLift, "Z2.", "X5.", kLift, "Z4.", "X6."});
  EXPECT_EQ(Names(KindsIn(lines)), Names({kPlain, kPlain}));
  const std::string kept = Crlf({kAt5, kLift, "Z2.M08", "X5.", kLift, "Z4.", "X6."});
  EXPECT_EQ(Names(KindsIn(kept)), Names({kWords, kRapid}));
}

}  // namespace
}  // namespace zarvel
