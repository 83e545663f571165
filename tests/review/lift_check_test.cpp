// The G-code reader and the lift check's reading of a program: one check per
// lift on its line, whatever the blocks the program is read in. What each
// lift is called is in lift_kind_test.cpp.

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

// Checks the G-code line reader by itself, then the lift check that StreamAnalyse runs over whole
// programs. Both take their input in pieces, so the tests cut the same text at different places
// and expect the same result. Analyse and ReadLine do the feeding; the tables and generated
// programs supply the text. This printer lets GoogleTest show a failed check as its line and kind,
// and stands in the namespace of LiftCheck because it is found by argument-dependent lookup.
void PrintTo(const LiftCheck& check, std::ostream* out) {
  *out << "line " << check.line << " " << LiftRiskName(check.kind);
}

namespace {

using test::Crlf;

// Asks for lift lines and checks together, so that a test can hold one against the other from a
// single analysis.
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

std::vector<std::uint32_t> LinesOf(const std::vector<LiftCheck>& checks) {
  std::vector<std::uint32_t> lines;
  for (const LiftCheck& check : checks) lines.push_back(check.line);
  return lines;
}

TEST(LiftRiskName, NamesEveryKind) {
  const char* const names[] = {
      "plain",          "target-lost", "words-lost",  "incremental",   "cycle-active",
      "comp-active",    "subprogram",  "tool-change", "offset-change", "stop-at-depth",
      "rapid-at-depth", "feed-across", "arc-mode",
  };
  // Stops the test when the lengths differ, as the loop would otherwise index past the shorter
  // list. Names are matched by position, so a new kind needs its name at the same place.
  ASSERT_EQ(std::size(kAllLiftRisks), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_STREQ(LiftRiskName(kAllLiftRisks[i]), names[i]);
    // The plain kind must stay first: index 0 is the one expected to be plain.
    EXPECT_EQ(IsPlain(kAllLiftRisks[i]), i == 0);
  }
}

struct WordCase {
  const char* line;
  // Whole codes are scaled too: G1 is 10 and G54.1 is 541.
  std::vector<int> g;   // in tenths
  // Compared as a mask, so neither order nor repeats count: G17G90G0 gives just "G".
  const char* letters;  // the letters that carry a word
  bool unreadable;
};

// Feeds the text `piece` bytes at a time, the last piece being cut to what is left. `piece` must
// not be 0, or the loop would not advance.
GcodeLine ReadLine(const std::string& text, std::size_t piece) {
  GcodeLineReader reader;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.Read(bytes + at, bytes + std::min(text.size(), at + piece));
  }
  return reader.Finish();
}

TEST(GcodeLineReader, ReadsWordsAsControllersDo) {
  // A letter without a number sets no bit, as in "X. Y-", while "G1.05" keeps its G but yields no
  // code. A 0xFF byte inside a word is passed over; its literal is split because "\xFF1" would
  // read as one longer hex escape.
  const WordCase cases[] = {
      {"G1X5.", {10}, "GX", false},
      {"G01 X5.", {10}, "GX", false},
      {"G 0 1 X 5 .", {10}, "GX", false},
      {"G001", {10}, "G", false},
      {"G1.0", {10}, "G", false},
      {"G54.1P1", {541}, "GP", false},
      {"\tG3\rY-1", {30}, "GY", false},
      {"g2x1.y+2.", {20}, "GXY", false},
      {"G17G90G0", {170, 900, 0}, "G", false},
      {"N10 G00 Z5.", {0}, "GNZ", false},
      {"X(G1 Y2.)Z.5", {}, "Z", true},
      {"X1.(G1 Y2.", {}, "X", false},
      {"X1.;G1 Y2.", {}, "X", false},
      {"X1.'G1 Y2.", {}, "X", false},
      {"G\xFF"
       "1X\xFF"
       "2",
       {10},
       "GX",
       false},
      {"G-1", {}, "G", true},
      {"G1.05", {}, "G", true},
      {"X. Y-", {}, "", true},
      {"#1=5", {}, "", true},
      {"X[#1+2.]", {}, "", true},
      {"IF[#1GT0]GOTO5", {}, "", true},
      {"X1.5.", {}, "X", true},
      {"X1.\xB5", {}, "X", true},
  };
  for (const WordCase& c : cases) {
    // Pieces of 1 cut between all bytes, 3 cuts inside words, and 100 takes each of these lines
    // whole.
    for (std::size_t piece : {1, 3, 100}) {
      SCOPED_TRACE(test::Printable(c.line) + " in pieces of " + std::to_string(piece));
      const GcodeLine line = ReadLine(c.line, piece);
      EXPECT_EQ(std::vector<int>(line.g, line.g + line.gCount), c.g);
      EXPECT_EQ(line.letters, LetterMask(c.letters));
      EXPECT_EQ(line.unreadable, c.unreadable);
    }
  }
}

TEST(GcodeLineReader, KeepsTheValuesTheCheckNeeds) {
  // Values are kept in millionths, so Z-12.5 is -12500000. Pieces of 5 part the Z from its "-12.5"
  // and the first M from its "98", so a word must survive the cut. `point` tells P0010 from a
  // number written with a decimal point.
  const GcodeLine line = ReadLine("N120 G00 Z-12.5 R3. P0010 H2 M98 M8", 5);
  EXPECT_EQ(line.n.micro, 120000000);
  EXPECT_EQ(line.z.micro, -12500000);
  EXPECT_TRUE(line.z.point);
  EXPECT_EQ(line.r.micro, 3000000);
  EXPECT_EQ(line.p.micro, 10000000);
  EXPECT_FALSE(line.p.point);
  EXPECT_EQ(line.h.micro, 2000000);
  EXPECT_EQ(std::vector<int>(line.m, line.m + line.mCount), (std::vector<int>{98, 8}));
  EXPECT_TRUE(ReadLine("Z1.0000000", 1).z.ok);   // trailing zeros
  EXPECT_FALSE(ReadLine("Z1.0000001", 1).z.ok);  // more decimals than kept
  const GcodeLine jump = ReadLine("IF[#1GT0]GOTO 25", 2);
  EXPECT_TRUE(jump.gotoWord);
  EXPECT_EQ(jump.gotoTarget.micro, 25000000);
  EXPECT_TRUE(ReadLine("WHILE[#1LT3]DO1", 4).loopWord);
  // A leading slash marks the block as skippable without making the line unreadable.
  EXPECT_TRUE(ReadLine("/1G00X5.", 1).blockSkip);
  EXPECT_FALSE(ReadLine("/1G00X5.", 1).unreadable);
  EXPECT_TRUE(ReadLine("G#1", 1).codeUnreadable);
}

TEST(GcodeLineReader, FinishForgetsAnOpenComment) {
  GcodeLineReader reader;
  const std::string first = "G1(X";
  const std::string second = "Y2.";
  const auto* a = reinterpret_cast<const unsigned char*>(first.data());
  const auto* b = reinterpret_cast<const unsigned char*>(second.data());
  reader.Read(a, a + first.size());
  reader.Finish();
  reader.Read(b, b + second.size());
  // Y alone shows that both the open comment and the G of the first line are gone.
  EXPECT_EQ(reader.Finish().letters, LetterMask("Y"));
}

// A rise to the safe height followed by X5. rather than a Z line is no lift.
TEST(LiftCheck, NothingWhenThereIsNoLift) {
  EXPECT_TRUE(Analyse(Crlf({"G01X0.", "G00Z50.", "X5.", "M30"})).checks.empty());
}

TEST(LiftCheck, EachLiftOnItsLine) {
  const std::string program =
      Crlf({"%", "G01X0.", "G00Z50.", "Z2.", "X5.", "N5 G00Z50.", "Z1.G00Z50.", "Z3.", "X1."});
  const StreamAnalysis result = Analyse(program);
  EXPECT_EQ(LinesOf(result.checks), (std::vector<std::uint32_t>{3, 6, 7}));
  EXPECT_EQ(LinesOf(result.checks), result.liftLines);
}

// The same checks whatever the blocks the program is read in: over the seed
// corpus and generated programs, each lift checked once, on its line.
TEST(LiftCheck, TheSameForEveryBlockSize) {
  std::vector<std::string> programs = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  // A corpus folder that yields nothing must fail here, not pass with the generated programs
  // alone.
  ASSERT_FALSE(programs.empty());
  // The fixed seed repeats the same programs on each run, so a failure can be reproduced.
  test::Random random(20250301);
  for (int i = 0; i < 400; ++i) {
    // One program in four is token soup, making 100 of the 400; the other 300 are shaped like CAM
    // output with 0 to 79 lines.
    programs.push_back(i % 4 == 0 ? test::GcodeSoup(random, random.Below(600))
                                  : test::CamLikeProgram(random, random.Below(80)));
  }
  std::size_t risky = 0;
  std::size_t plain = 0;
  for (const std::string& program : programs) {
    const StreamAnalysis whole = Analyse(program);
    // Count and lines are settled at the default block size first, so the smaller blocks below are
    // compared with a result already tied to the lifts.
    ASSERT_EQ(whole.checks.size(), whole.analysis.liftCount) << test::Printable(program);
    ASSERT_EQ(LinesOf(whole.checks), whole.liftLines) << test::Printable(program);
    risky += CountRisky(whole.checks);
    plain += whole.checks.size() - CountRisky(whole.checks);
    // Blocks of 1 and 7 bytes put borders inside lifts and words, where state has to carry over
    // from one block to the next.
    for (std::size_t block : {1, 7, 4096}) {
      ASSERT_EQ(Analyse(program, block).checks, whole.checks)
          << test::Printable(program) << "\nblocks of " << block;
    }
  }
  EXPECT_GT(risky, 0u);  // the programs hold lifts of both sorts
  EXPECT_GT(plain, 0u);
}

}  // namespace
}  // namespace zarvel
