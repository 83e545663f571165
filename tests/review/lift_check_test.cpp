#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "gcode_line_reader.h"
#include "lift_check.h"
#include "memory_reader.h"
#include "nc_program_generator.h"
#include "stream_analyse.h"
#include "stream_convert.h"
#include "test_support.h"

namespace zarvel {

void PrintTo(LiftRisk risk, std::ostream* out) {
  *out << LiftRiskName(risk);
}

void PrintTo(const LiftCheck& check, std::ostream* out) {
  *out << "line " << check.line << " " << LiftRiskName(check.kind);
}

namespace {

using test::Crlf;

constexpr LiftRisk kPlain = LiftRisk::kPlain;
constexpr LiftRisk kRapid = LiftRisk::kRapidAtDepth;
constexpr LiftRisk kLost = LiftRisk::kTargetLost;
constexpr LiftRisk kArc = LiftRisk::kArcMode;
constexpr LiftRisk kFeed = LiftRisk::kFeedAcross;

StreamAnalysis Analyse(const std::string& program, std::size_t blockSize = kStreamBlock) {
  StreamAnalyseOptions options;
  options.wantLiftLines = true;
  options.wantChecks = true;
  options.blockSize = blockSize;
  StreamAnalysis result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  EXPECT_TRUE(StreamAnalyse(ReadFromMemory(bytes, program.size()), options, &result));
  return result;
}

std::vector<LiftRisk> KindsOf(const std::vector<LiftCheck>& checks) {
  std::vector<LiftRisk> kinds;
  for (const LiftCheck& check : checks) kinds.push_back(check.kind);
  return kinds;
}

std::vector<std::uint32_t> LinesOf(const std::vector<LiftCheck>& checks) {
  std::vector<std::uint32_t> lines;
  for (const LiftCheck& check : checks) lines.push_back(check.line);
  return lines;
}

TEST(LiftRiskName, NamesEveryKind) {
  EXPECT_STREQ(LiftRiskName(kPlain), "plain");
  EXPECT_STREQ(LiftRiskName(kRapid), "rapid-at-depth");
  EXPECT_STREQ(LiftRiskName(kLost), "target-lost");
  EXPECT_STREQ(LiftRiskName(kArc), "arc-mode");
  EXPECT_STREQ(LiftRiskName(kFeed), "feed-across");
}

struct WordCase {
  const char* line;
  int motion;
  const char* letters;  // the letters that carry a word
};

TEST(GcodeLineReader, ReadsWordsAsControllersDo) {
  const WordCase cases[] = {
      {"G1X5.", 1, "GX"},
      {"G01 X5.", 1, "GX"},
      {"G 0 1 X 5 .", 1, "GX"},
      {"G001", 1, "G"},
      {"G1.0", 1, "G"},
      {"G1.", 1, "G"},
      {"\tG3\rY-1", 3, "GY"},
      {"g2x1.y+2.", 2, "GXY"},
      {"G2.5", GcodeLine::kNoMotion, "G"},
      {"G17G90", GcodeLine::kNoMotion, "G"},
      {"G-1", GcodeLine::kNoMotion, "G"},
      {"G0G1G2", 2, "G"},
      {"N2X1.", GcodeLine::kNoMotion, "NX"},
      {"N10 G00 Z5.", 0, "GNZ"},
      {"X(G1 Y2.)Z.5", GcodeLine::kNoMotion, "Z"},
      {"X1.(G1 Y2.", GcodeLine::kNoMotion, "X"},
      {"X1.;G1 Y2.", GcodeLine::kNoMotion, "X"},
      {"X1.'G1 Y2.", GcodeLine::kNoMotion, "X"},
      {"G\xFF"
       "1X\xFF"
       "2",
       1, "GX"},
      {"X. Y- Z", GcodeLine::kNoMotion, ""},
      {"%", GcodeLine::kNoMotion, ""},
      {"#1=5 X#1", GcodeLine::kNoMotion, ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(test::Printable(c.line));
    GcodeLineReader reader;
    for (const char* p = c.line; *p; ++p) reader.Take(static_cast<unsigned char>(*p));
    const GcodeLine line = reader.Line();
    EXPECT_EQ(line.motion, c.motion);
    EXPECT_EQ(line.letters, LetterMask(c.letters));
  }
}

TEST(GcodeLineReader, ResetForgetsAnOpenComment) {
  GcodeLineReader reader;
  for (char c : std::string("G1(X")) reader.Take(static_cast<unsigned char>(c));
  reader.Reset();
  for (char c : std::string("Y2.")) reader.Take(static_cast<unsigned char>(c));
  EXPECT_EQ(reader.Line().letters, LetterMask("Y"));
}

struct LiftCase {
  const char* name;
  std::string program;
  std::vector<LiftRisk> kinds;
};

void PrintTo(const LiftCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kLift = "G00Z50.";  // the lift's first line; its Z line follows

// Each row: a program and the kind of each of its lifts, in order.
const LiftCase kLiftCases[] = {
    // rapid-at-depth
    {"no motion code before: G0 as at power-on", Crlf({kLift, "Z2.", "X5."}), {kRapid}},
    {"G00 set before the lift", Crlf({"G00X0.", kLift, "Z2.", "Y5."}), {kRapid}},
    {"G 00 blank-separated", Crlf({"G 00 X0.", kLift, "Z2.", "X 5 ."}), {kRapid}},
    {"G0 on the moving line", Crlf({"G01X0.F300", kLift, "Z2.", "G0X5."}), {kRapid}},
    {"N numbers", Crlf({"N10 G0 X0.", "N20 " + kLift, "Z2.", "N30 Y5."}), {kRapid}},
    // feed-across
    {"G01 set before the lift", Crlf({"G01X0.F300", kLift, "Z2.", "X5."}), {kFeed}},
    {"the lift's own G00 does not count", Crlf({"G1X0.", "G00Z50.", "Z2.", "Y5."}), {kFeed}},
    {"mode set on the line before the lift", Crlf({"G00X0.", "G01", kLift, "Z2.", "X5."}), {kFeed}},
    {"text before the lift sets the mode", Crlf({"G00X0.", "G01 " + kLift, "Z2.", "X5."}), {kFeed}},
    {"lower case", Crlf({"g1x0.", kLift, "Z2.", "x5."}), {kFeed}},
    {"G1.0 and G001", Crlf({"G1.0X0.", kLift, "Z2.", "G001X5."}), {kFeed}},
    {"G2.5 is no motion code", Crlf({"G01X0.", "G2.5", kLift, "Z2.", "X5."}), {kFeed}},
    {"the last motion code on a line", Crlf({"G00X0.", kLift, "Z2.", "G00G01X5."}), {kFeed}},
    {"comments skipped",
     Crlf({"G01X0.(G00 X1.)", kLift, "Z2.", "(X1.)", "; G00 X1.", "' G00 X1.", "(G0", "X5."}),
     {kFeed}},
    // arc-mode
    {"G2 modal", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "X5.Y5."}), {kArc}},
    {"G03 on the moving line", Crlf({"G01X0.", kLift, "Z2.", "G03X5.Y0.R2.5"}), {kArc}},
    {"a Z-only arc", Crlf({"G01X0.", kLift, "Z2.", "G2Z-1.I1."}), {kArc}},
    {"a Z-only move under G2", Crlf({"G02X0.Y0.R1.", kLift, "Z2.", "Z-1."}), {kArc}},
    // target-lost
    {"Z line with X", Crlf({"G01X0.", kLift, "Z2.X5.", "Z-1."}), {kLost}},
    {"Z line with y, blanks", Crlf({"G01X0.", kLift, "Z2. y 5.", "G02X1.R1."}), {kLost}},
    {"Z line with A", Crlf({"G00X0.", kLift, "Z2.A90.", "X5."}), {kLost}},
    {"Z line's X in parentheses", Crlf({"G01X0.", kLift, "Z2.(X5.)", "Z-1."}), {kPlain}},
    {"Z line's G01 and F do not count", Crlf({"G00X0.", kLift, "Z2.G01F300", "X5."}), {kRapid}},
    // plain
    {"a plunge next", Crlf({"G01X0.", kLift, "Z2.", "Z-1.", "X5."}), {kPlain}},
    {"G01 Z next", Crlf({"G00X0.", kLift, "Z2.", "G01Z-1.F100", "X5."}), {kPlain}},
    {"no move follows", Crlf({"G01X0.", kLift, "Z2.", "M30"}), {kPlain}},
    {"the lift at the very end", Crlf({"G01X0."}) + kLift + "\r\nZ", {kPlain}},
    {"text before the lift moves", Crlf({"G01X0.", "X5." + kLift, "Z2.", "Z-1."}), {kPlain}},
    // several lifts
    {"a lift right after a lift",
     Crlf({"G01X0.", kLift, "Z2.", kLift, "Z1.", "X5."}),
     {kFeed, kFeed}},
    {"a lift on the Z line of the one before",
     Crlf({"G01X0.", kLift, "Z" + kLift, "Z1.", "Y5."}),
     {kFeed, kFeed}},
    {"a waiting lift before a lost one",
     Crlf({"G01X0.", kLift, "Z2.", kLift, "Z1.X2.", "X5."}),
     {kFeed, kLost}},
    {"each its own move",
     Crlf({"G01X0.", kLift, "Z2.", "X5.", kLift, "Z2.", "G00X0.", kLift, "Z2.", "G2X1.R1.", kLift,
           "Z2.", "G01Z-1."}),
     {kFeed, kRapid, kArc, kPlain}},
};

class LiftCheckTable : public ::testing::TestWithParam<LiftCase> {};

TEST_P(LiftCheckTable, SortsEachLift) {
  const LiftCase& c = GetParam();
  const StreamAnalysis result = Analyse(c.program);
  EXPECT_EQ(result.analysis.liftCount, c.kinds.size());
  EXPECT_EQ(KindsOf(result.checks), c.kinds) << test::Printable(c.program);
  EXPECT_EQ(LinesOf(result.checks), result.liftLines);
}

INSTANTIATE_TEST_SUITE_P(Programs, LiftCheckTable, ::testing::ValuesIn(kLiftCases));

TEST(LiftCheck, NothingWhenThereIsNoLift) {
  EXPECT_TRUE(Analyse(Crlf({"G01X0.", "G00Z50.", "X5.", "M30"})).checks.empty());
}

// The same checks whatever the blocks the program is read in: over the seed
// corpus and generated programs, each lift checked once, on its line.
TEST(LiftCheck, TheSameForEveryBlockSize) {
  std::vector<std::string> programs = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  ASSERT_FALSE(programs.empty());
  test::Random random(20250301);
  for (int i = 0; i < 400; ++i) {
    programs.push_back(i % 4 == 0 ? test::GcodeSoup(random, random.Below(600))
                                  : test::CamLikeProgram(random, random.Below(80)));
  }
  std::size_t risky = 0;
  for (const std::string& program : programs) {
    const StreamAnalysis whole = Analyse(program);
    ASSERT_EQ(whole.checks.size(), whole.analysis.liftCount) << test::Printable(program);
    ASSERT_EQ(LinesOf(whole.checks), whole.liftLines) << test::Printable(program);
    for (const LiftCheck& check : whole.checks) risky += check.kind != kPlain;
    for (std::size_t block : {1, 2, 7}) {
      ASSERT_EQ(Analyse(program, block).checks, whole.checks)
          << test::Printable(program) << "\nblocks of " << block;
    }
  }
  EXPECT_GT(risky, 0u);  // the programs do hold risky lifts
}

}  // namespace
}  // namespace zarvel
