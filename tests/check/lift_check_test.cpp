// The G-code reader and the lift check's reading of a program: one check per
// lift on its line, whatever the blocks the program is read in. What each
// lift is called is in lift_kind_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "gcode_line_reader.h"
#include "lift_check.h"
#include "nc_program_generator.h"
#include "stream_analyse.h"
#include "stream_convert.h"
#include "stream_io.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Asks for both the lift lines and the checks, so StreamAnalyse takes liftLines from the finished
// checks (LiftLinesOf) and doesn't walk the program with LiftLines. A failed read is recorded by
// EXPECT_TRUE, and the caller still gets the result as it stands.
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

// The names stand in the order of kAllLiftRisks, so a kind added or moved there needs the same
// change here. Only the first entry may count as plain.
TEST(LiftRiskName, NamesEveryKind) {
  const char* const names[] = {
      "plain",          "target-lost", "words-lost",  "incremental",   "cycle-active",
      "comp-active",    "subprogram",  "tool-change", "offset-change", "stop-at-depth",
      "rapid-at-depth", "feed-across", "arc-mode",    "unknown-code",  "motion-lost",
  };
  // An assert, since the loop indexes both arrays by one count: with unequal lengths it would read
  // past the end of kAllLiftRisks.
  ASSERT_EQ(std::size(kAllLiftRisks), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_STREQ(LiftRiskName(kAllLiftRisks[i]), names[i]);
    EXPECT_EQ(IsPlain(kAllLiftRisks[i]), i == 0);
  }
}

// A line and what the reader must make of it. A letter without a readable number is left out of
// `letters`, but a G whose code can't be kept stays in: "G1.05" gives the letter G, no code, and
// unreadable.
struct WordCase {
  const char* line;
  std::vector<int> g;   // in tenths
  const char* letters;  // the letters that carry a word
  bool unreadable;
};

// Feeds the line in pieces of `piece` bytes, which must be above 0 or the loop would not advance,
// and calls Finish once at the end. The last piece is cut at the end of the text: 5 bytes in
// pieces of 3 are read as [0, 3) and [3, 5).
GcodeLine ReadLine(const std::string& text, std::size_t piece) {
  GcodeLineReader reader;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.Read(bytes + at, bytes + std::min(text.size(), at + piece));
  }
  return reader.Finish();
}

// Codes are kept in tenths so that G54.1 stays whole, as 541. Blanks inside a word don't end it,
// and an unclosed comment hides the rest of the line without making it unreadable.
TEST(GcodeLineReader, ReadsWordsAsControllersDo) {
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
    // Pieces of 1 and 3 split words and comments between calls of Read, so the reader must carry
    // its state over; 100 is longer than any line here and gives it whole.
    for (std::size_t piece : {1, 3, 100}) {
      SCOPED_TRACE(test::Printable(c.line) + " in pieces of " + std::to_string(piece));
      const GcodeLine line = ReadLine(c.line, piece);
      EXPECT_EQ(std::vector<int>(line.g, line.g + line.gCount), c.g);
      EXPECT_EQ(line.letters, LetterMask(c.letters));
      EXPECT_EQ(line.unreadable, c.unreadable);
    }
  }
}

// The lines of a program, each without its LF.
std::vector<std::string> LinesIn(const std::string& program) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only an LF ends a line: a CR before it stays in the line, and text after the last LF is
  // dropped, so "X1.\r\nX2." gives the single line "X1.\r".
  for (std::size_t end; (end = program.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(program.substr(start, end - start));
  }
  return lines;
}

// The value is compared only when both readers accepted the number; when both refused it, agreeing
// on `ok` and `point` is enough.
void ExpectSameNumber(const GcodeNumber& a, const GcodeNumber& b) {
  EXPECT_EQ(a.ok, b.ok);
  EXPECT_EQ(a.point, b.point);
  if (a.ok && b.ok) {
    EXPECT_EQ(a.micro, b.micro);
  }
}

// ReadCompactLine, where it reads a line, reads it as GcodeLineReader does.
TEST(GcodeLineReader, CompactLinesReadAlike) {
  std::vector<std::string> lines = {
      "G01X-12.5Y3.F300.",
      "g2x1.y2.i-3.j0",
      "N10G00Z50.",
      "Z2.",
      "M98P2000",
      "G54.1P1",
      "X5.",
      "X.",
      "X",
      "XY1.",
      "X1.Y",
      "G-1",
      "G1.05",
      "Z1.0000001",
      "Z1.2.",
      "M5M6M7M8M9",
      "G0G1G2G3G17G18G19G90G91",
      "X 5.",
      "X5.(A)",
      "#1=2",
      "%",
      "/X5.",
      "Z+2.",
      "Z-.5",
      "G00Z50.\r",
      "T0101",
      "X1.5.",
      "X--5",
      "X5-",
      "R-2.P3H4",
      "0Z5G0",
      ".5X1.",
      "5",
  };
  test::Random random(7);
  for (int i = 0; i < 20; ++i) {
    for (const std::string& line : LinesIn(test::CamLikeProgram(random, 50))) {
      lines.push_back(line);
    }
  }
  std::size_t compact = 0;
  for (const std::string& text : lines) {
    for (const char* after : {"", "X1.\r\nX2.\r\nX3.\r\nX4.\r\nX5.\r\nX6.\r\nX7.\r\n"}) {
      // alone, and with more lines after it (read 32 bytes at a time where it can)
      SCOPED_TRACE(test::Printable(text) + (*after == 0 ? " alone" : " with lines after"));
      const std::string withEnd = text + "\n" + after;
      const auto* bytes = reinterpret_cast<const unsigned char*>(withEnd.data());
      GcodeLine fast;
      const unsigned char* lineEnd = nullptr;
      // ReadCompactLine may refuse any line, which is no failure here; the count checked after the
      // loops keeps the test from passing with nothing compared.
      if (!ReadCompactLine(bytes, bytes + withEnd.size(), &fast, &lineEnd)) continue;
      ++compact;
      // The end reported is the LF itself, past a CR: for "G00Z50.\r" it is 8 bytes on.
      EXPECT_EQ(lineEnd, bytes + text.size());
      // The CR belongs to the line's end, so it is taken off before the slow reader gets the text.
      std::string body = text;
      if (!body.empty() && body.back() == '\r') body.pop_back();
      const GcodeLine slow = ReadLine(body, 1);
      EXPECT_EQ(fast.letters, slow.letters);
      EXPECT_EQ(std::vector<int>(fast.g, fast.g + fast.gCount),
                std::vector<int>(slow.g, slow.g + slow.gCount));
      EXPECT_EQ(std::vector<int>(fast.m, fast.m + fast.mCount),
                std::vector<int>(slow.m, slow.m + slow.mCount));
      // The compact way has no means to pass on a doubtful line, so it must refuse whatever the
      // slow reader calls unreadable, such as "X1.5.".
      EXPECT_FALSE(slow.unreadable);
      // A number is compared only where the line has its letter; otherwise the field holds nothing
      // read from this line.
      if (slow.Has('Z')) ExpectSameNumber(fast.z, slow.z);
      if (slow.Has('R')) ExpectSameNumber(fast.r, slow.r);
      if (slow.Has('N')) ExpectSameNumber(fast.n, slow.n);
      if (slow.Has('P')) ExpectSameNumber(fast.p, slow.p);
      if (slow.Has('H')) ExpectSameNumber(fast.h, slow.h);
    }
  }
  EXPECT_GT(compact, 2 * lines.size() / 3);  // most lines take the compact way
}

TEST(GcodeLineReader, KeepsTheValuesTheCheckNeeds) {
  // Numbers are kept in millionths, so Z-12.5 becomes -12500000. Pieces of 5 part the Z from its
  // "-12.5" and the first M from its 98.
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
  // Twelve digits before the point are still read exactly; the thirteen in the next case are
  // refused.
  EXPECT_EQ(ReadLine("Z-123456789012.5", 1).z.micro, -123456789012500000);
  EXPECT_FALSE(ReadLine("Z1234567890123.", 1).z.ok);  // more than millionths can hold
  EXPECT_FALSE(ReadLine("Z1.2345678901234567890", 1).z.ok);
  // Pieces of 2 cut GOTO into "G", "OT" and "O ", and the blank before the target must not lose
  // it.
  const GcodeLine jump = ReadLine("IF[#1GT0]GOTO 25", 2);
  EXPECT_TRUE(jump.gotoWord);
  EXPECT_EQ(jump.gotoTarget.micro, 25000000);
  EXPECT_TRUE(ReadLine("WHILE[#1LT3]DO1", 4).loopWord);
  EXPECT_TRUE(ReadLine("/1G00X5.", 1).blockSkip);
  EXPECT_FALSE(ReadLine("/1G00X5.", 1).unreadable);
  EXPECT_TRUE(ReadLine("G#1", 1).codeUnreadable);
}

// An open comment lasts from one Read to the next but not past Finish. Were it kept, the second
// line would be taken as comment and its Y word lost.
TEST(GcodeLineReader, FinishForgetsAnOpenComment) {
  GcodeLineReader reader;
  const std::string first = "G1(X";
  const std::string second = "Y2.";
  const auto* a = reinterpret_cast<const unsigned char*>(first.data());
  const auto* b = reinterpret_cast<const unsigned char*>(second.data());
  reader.Read(a, a + first.size());
  reader.Finish();
  reader.Read(b, b + second.size());
  EXPECT_EQ(reader.Finish().letters, LetterMask("Y"));
}

// The safe height alone makes no lift: the line after "G00Z50." must start with Z, and here it is
// "X5.".
TEST(LiftCheck, NothingWhenThereIsNoLift) {
  EXPECT_TRUE(Analyse(Crlf({"G01X0.", "G00Z50.", "X5.", "M30"})).checks.empty());
}

TEST(LiftCheck, EachLiftOnItsLine) {
  const std::string program =
      Crlf({"%", "G01X0.", "G00Z50.", "Z2.", "X5.", "N5 G00Z50.", "Z1.G00Z50.", "Z3.", "X1."});
  const StreamAnalysis result = Analyse(program);
  EXPECT_EQ(LiftLinesOf(result.checks), (std::vector<std::uint32_t>{3, 6, 7}));
  EXPECT_EQ(LiftLinesOf(result.checks), result.liftLines);
}

// The same checks whatever the blocks the program is read in: over the seed
// corpus and generated programs, each lift checked once, on its line. The
// blocks decide where lines and lifts fall across the reads, and whether the
// check's fast readers find whole lines to read.
TEST(LiftCheck, TheSameForEveryBlockSize) {
  std::vector<std::string> programs = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  // An empty corpus would otherwise go unnoticed, as the generated programs alone would pass.
  ASSERT_FALSE(programs.empty());
  test::Random random(20250301);
  test::AddMixedPrograms(random, 400, 600, 80, &programs);
  std::size_t risky = 0;
  std::size_t plain = 0;
  for (const std::string& program : programs) {
    // The reading in blocks of the default size is the reference for the other sizes.
    const StreamAnalysis whole = Analyse(program);
    ASSERT_EQ(whole.checks.size(), whole.analysis.liftCount) << test::Printable(program);
    ASSERT_EQ(LiftLinesOf(whole.checks), whole.liftLines) << test::Printable(program);
    risky += CountRisky(whole.checks);
    plain += whole.checks.size() - CountRisky(whole.checks);
    for (std::size_t block : {1, 7, 61, 4096, 1 << 16}) {
      const StreamAnalysis inBlocks = Analyse(program, block);
      ASSERT_EQ(inBlocks.checks, whole.checks)
          << test::Printable(program) << "\nblocks of " << block;
      // and why each risky lift stays, word for word
      ASSERT_TRUE(inBlocks.checks.Decisions() == whole.checks.Decisions())
          << test::Printable(program) << "\nblocks of " << block;
    }
  }
  EXPECT_GT(risky, 0u);  // the programs hold lifts of both sorts
  EXPECT_GT(plain, 0u);
}

}  // namespace
}  // namespace zarvel
