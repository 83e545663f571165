/*
 * Checks the unified diff between a program and its conversion in two ways. Most tests make the
 * diff, apply it to the program and require the converted program as the result, over a table, a
 * corpus, generated programs and very large ones. They repeat this with different piece and block
 * sizes, because the diff must not depend on where the data is cut. A few diffs are also compared
 * byte for byte, which pins down hunk ranges and context that a correct patch could choose
 * differently. The last tests cover the patch helper and the names and times in a diff's header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff_applier.h"
#include "diff_check.h"
#include "diff_label.h"
#include "engine_model_check.h"
#include "nc_program_generator.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Returns an empty string when the diff fits, otherwise a description of the problems, so callers
// compare with "" and a failure prints the reason.
std::string Check(const std::string& program, const std::vector<std::size_t>& pieces,
                  std::size_t blockSize = 1 << 20) {
  return test::CheckDiffAppliesToConversion(program, pieces, blockSize);
}

// Programs with something the diff must get right.
struct Case {
  const char* name;
  std::string program;
};

// Numbered filler that no conversion changes: Lines(1, 2) is "X1." and "X2.", each with CR LF. The
// number of these lines sets the distance between two changes.
std::string Lines(int first, int count) {
  std::string lines;
  for (int i = first; i < first + count; ++i) lines += "X" + std::to_string(i) + ".\r\n";
  return lines;
}

// The cases go for the edges: line ends of CR alone or LF alone, a last line without LF, removed
// text that spans or ends lines, and 0xFF bytes already in the program, which is also the byte
// used for marking. In the two distance cases the G00Z5. line counts as well, so 5 and 6 filler
// lines give 6 and 7 unchanged ones.
const std::vector<Case> kCases = {
    {"one lift", Crlf({"%", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "M30"})},
    {"lift at the end without LF", "%\r\nG00Z5.\r\nX1.\r\nG00Z5.\r\nZ"},
    {"lift line ends in a lone CR", "G00Z5.\r\nX1.\rG00Z5.\r\nZ2.\rM30\r"},
    {"tool comment", Crlf({"%", "T0 (D6 END MILL)", "G00Z5.", "X1.", "G00Z5.", "Z2."})},
    {"tool comment in a line", "N1 T0 (D6)\r\nX1.\r\nX2.\r\n"},
    {"tool comment alone", "T0 (D6)\r\n"},
    {"tool comment alone without LF", "T0 (D6)"},
    {"tool comment over lines", "%\r\nT0 (D6\r\nFLAT\r\nMILL)\r\nX1.\r\n"},
    {"tool comment kept, lifts go", "T0 (D6)\r\nG00Z5.\r\nX1.\r\nG00Z5.\r\nZ2.\r\n"},
    {"0xFF bytes",
     "\xFF%\r\nT0 (D6)\r\nX\xFF\xFF"
     "1.\r\nG00Z5.\r\nZ\xFF\r\n\xFF"},
    {"0xFF only: nothing to convert", "%\r\nX1.\xFF\r\n"},
    {"GBK bytes",
     "T0 (\xC6\xBD\xB5\xD7\xB5\xB6)\r\n(\xB4\xD6\xBC\xD3\xB9\xA4)\r\nG00Z5.\r\nX1.\r\n"
     "G00Z5.\r\nZ2.\r\n"},
    {"CR-only lines", "%\rT0 (D6)\rG00Z5.\r\nX1.\rG00Z5.\r\nZ2.\rM30\r"},
    {"LF-only lines", "%\nT0 (D6)\nG00Z5.\nX1.\nG00Z5.\nZ2.\n"},
    {"no final LF", Crlf({"T0 (D6)", "G00Z5.", "X1."}) + "G00Z5.\r\nZ2.\r\nM30"},
    {"no final LF, untouched last line", "T0 (D6)\r\n" + Lines(1, 5) + "M30"},
    {"changes close together merge",
     "T0 (D6)\r\nG00Z5.\r\n" + Lines(1, 5) + "G00Z5.\r\nZ2.\r\n" + Lines(6, 5)},
    {"changes far apart do not",
     "T0 (D6)\r\nG00Z5.\r\n" + Lines(1, 6) + "G00Z5.\r\nZ2.\r\n" + Lines(7, 5)},
    {"lifts back to back", "G00Z5.\r\nZG00Z5.\r\nZG00Z5.\r\nZ1.\r\nX1.\r\n"},
    {"nothing to convert", Crlf({"%", "X1.", "M30"})},
    {"empty", ""},
    {"only LFs", "\n\n\nT0 ()\n\n\n"},
};

TEST(ProgramDiff, TableOfProgramsPatchesIntoTheirConversion) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // First the whole program in one piece, then single bytes in blocks of one, then uneven pieces
    // that cut lines and lifts at varying places.
    EXPECT_EQ(Check(c.program, {1 << 20}), "");
    EXPECT_EQ(Check(c.program, {1}, 1), "");
    EXPECT_EQ(Check(c.program, {3, 1, 7}), "");
  }
}

TEST(ProgramDiff, ExactTextOfAFewDiffs) {
  struct Expected {
    std::string program;
    std::string diff;
  };
  const std::vector<Expected> expected = {
      {Crlf({"%", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "M30"}),
       "--- a\n+++ b\n@@ -2,6 +2,5 @@\n G00Z50.\r\n X1.\r\n Z2.\r\n-G00Z50.\r\n-Z2.\r\n+'2.\r\n"
       " M30\r\n"},
      {"%\r\nG00Z5.\r\nX1.\r\nG00Z5.\r\nZ",
       "--- a\n+++ b\n@@ -1,5 +1,4 @@\n %\r\n G00Z5.\r\n X1.\r\n-G00Z5.\r\n-Z\n"
       "\\ No newline at end of file\n+'\n\\ No newline at end of file\n"},
      {"T0 (D6)\r\n", "--- a\n+++ b\n@@ -1 +0,0 @@\n-T0 (D6)\r\n"},
      // A tool comment inside a line is no run: nothing changes.
      {"N1 T0 (D6)\r\nX1.\r\n", ""},
      {"A\nT0 (x)\n\xFF",
       "--- a\n+++ b\n@@ -1,3 +1 @@\n A\n-T0 (x)\n-\xFF\n"
       "\\ No newline at end of file\n"},
      // Six lines between two changes: their context touches, one hunk.
      {"T0 (D6)\r\nG00Z5.\r\n" + Lines(1, 5) + "G00Z5.\r\nZ2.\r\n" + Lines(6, 5),
       "--- a\n+++ b\n@@ -1,12 +1,10 @@\n-T0 (D6)\r\n" +
           Crlf({" G00Z5.", " X1.", " X2.", " X3.", " X4.", " X5.", "-G00Z5.", "-Z2.", "+'2.",
                 " X6.", " X7.", " X8."})},
      // Seven lines between them: two hunks.
      {"T0 (D6)\r\nG00Z5.\r\n" + Lines(1, 6) + "G00Z5.\r\nZ2.\r\n" + Lines(7, 5),
       "--- a\n+++ b\n@@ -1,4 +1,3 @@\n-T0 (D6)\r\n G00Z5.\r\n X1.\r\n X2.\r\n"
       "@@ -6,8 +5,7 @@\n" +
           Crlf({" X4.", " X5.", " X6.", "-G00Z5.", "-Z2.", "+'2.", " X7.", " X8.", " X9."})},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(test::Crlf({e.program}));
    EXPECT_EQ(test::DiffOf(e.program), e.diff);
  }
  EXPECT_EQ(test::DiffOf(Crlf({"%", "X1.", "M30"})), "");
  // With false the tool line is kept, and without a lift nothing is left to change, so the diff is
  // empty and has no header either.
  EXPECT_EQ(test::DiffOf("T0 (D6)\r\nX1.\r\n", false), "");
}

TEST(ProgramDiff, SeedCorpusInBlocksOfManySizes) {
  for (const std::string& program : test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus")) {
    SCOPED_TRACE(test::Printable(program));
    for (std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}, program.size() + 1}) {
      EXPECT_EQ(Check(program, {block}, block), "") << "blocks of " << block;
    }
  }
}

TEST(ProgramDiff, GeneratedProgramsInRandomPieces) {
  // A fixed seed, so a failing program comes up again at the same number.
  test::Random random(0xD1FF);
  for (int i = 0; i < 1500; ++i) {
    const std::string program = i % 2 ? test::GcodeSoup(random, random.Below(600))
                                      : test::CamLikeProgram(random, random.Below(80));
    std::vector<std::size_t> pieces(1 + random.Below(6));
    // The added 1 rules out pieces of no bytes. Most are under ten bytes, so that cuts often fall
    // inside a line or a lift; about a third may be far longer.
    for (std::size_t& piece : pieces) piece = 1 + random.Below(random.OneIn(3) ? 300 : 9);
    const std::string problems = Check(program, pieces, 1 + random.Below(512));
    ASSERT_EQ(problems, "") << "program " << i << ": " << test::Printable(program);
  }
}

// A change of a megabyte (a tool comment over many lines) and a program with
// a lift every few lines (one hunk of the whole program), in small blocks.
TEST(ProgramDiff, LargeChangesAndHunks) {
  // One change of about 700,000 bytes, many times the 4096-byte block, so its lines cannot all be
  // in one block.
  std::string comment = "%\r\nT0 (D6";
  for (int i = 0; i < 60000; ++i) comment += "\r\nLINE " + std::to_string(i);
  comment += ")\r\nX1.\r\n";
  EXPECT_EQ(Check(comment, {4096}, 4096), "");
  // Only one unchanged line lies between two changes, so their context runs together and all
  // 120,001 lines form a single hunk.
  std::string dense = "T0 (D6)\r\n";
  for (int i = 0; i < 40000; ++i) dense += "X" + std::to_string(i) + ".\r\nG00Z5.\r\nZ2.\r\n";
  EXPECT_EQ(Check(dense, {4096, 17}, 4096), "");
}

// The helper has to be strict, or a faulty diff would count as fitting. Each wrong diff departs
// from the good one in a single point. The last two claim that "b" has no newline, and lack the
// two header lines.
TEST(DiffApplier, RefusesADiffThatDoesNotFit) {
  const std::string original = "a\nb\nc\n";
  std::string result, error;
  EXPECT_TRUE(
      test::ApplyUnifiedDiff(original, "--- a\n+++ b\n@@ -2 +2 @@\n-b\n+B\n", &result, &error));
  EXPECT_EQ(result, "a\nB\nc\n");
  for (const char* wrong : {"--- a\n+++ b\n@@ -2 +2 @@\n-x\n+B\n",    // not the line
                            "--- a\n+++ b\n@@ -2,2 +2 @@\n-b\n+B\n",  // a count
                            "--- a\n+++ b\n@@ -2 +3 @@\n-b\n+B\n",    // the result's line
                            "--- a\n+++ b\n@@ -2 +2 @@\n-b\n\\ No newline at end of file\n+B\n",
                            "@@ -2 +2 @@\n-b\n+B\n"}) {
    EXPECT_FALSE(test::ApplyUnifiedDiff(original, wrong, &result, &error)) << wrong;
  }
}

// A slash or dot needs no quotes, but a space, quote, backslash, control byte or byte above ASCII
// does. Bytes without a short escape become three octal digits, one group for each byte: the two
// bytes C3 A9 give \303\251.
TEST(DiffLabel, NamesAreQuotedAsDiffQuotesThem) {
  EXPECT_EQ(DiffName("dir/part.nc"), "dir/part.nc");
  EXPECT_EQ(DiffName("a b.nc"), "\"a b.nc\"");
  EXPECT_EQ(DiffName("q\"\\\xC3\xA9 t\tx"), "\"q\\\"\\\\\\303\\251 t\\tx\"");
  EXPECT_EQ(DiffName("new\nline\x01"), "\"new\\nline\\001\"");
}

// The arguments are seconds since 1970 in UTC, nanoseconds, and the zone's offset in seconds. The
// offset moves the clock time and is printed as well: 06:21:04 UTC is 07:21:04 at +0100 and
// 00:51:04 at -0530. Nanoseconds are padded to nine digits, so 5 is 000000005.
TEST(DiffLabel, TimesInTheGivenZone) {
  EXPECT_EQ(DiffTime(0, 0, 0), "1970-01-01 00:00:00.000000000 +0000");
  EXPECT_EQ(DiffTime(1797402064, 123456789, 3600), "2026-12-16 07:21:04.123456789 +0100");
  EXPECT_EQ(DiffTime(1797402064, 5, -(5 * 3600 + 30 * 60)), "2026-12-16 00:51:04.000000005 -0530");
  EXPECT_EQ(DiffTime(951782400, 0, 0), "2000-02-29 00:00:00.000000000 +0000");
}

}  // namespace
}  // namespace zarvel
