/*
 * Checks when the scanner reports that a program looks converted: an apostrophe must be the first
 * byte of a line, whether the line follows CR LF, a lone LF, a lone CR or the start of the data.
 * One test feeds handwritten programs to the scanner in blocks of every size. The other converts a
 * program in each form and scans the output, so the writer and the scanner are checked against
 * each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lift_form.h"
#include "nc_scanner.h"
#include "stream_convert.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

bool LooksConverted(const std::string& program, std::size_t block) {
  NcScanner scanner(ScanOptions{}, nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  for (std::size_t at = 0; at < program.size(); at += block) {
    // The last block may be short: ten bytes in blocks of 4 go in as 4, 4 and 2. An empty program
    // gets no Feed at all, just Finish.
    scanner.Feed(bytes + at, std::min(block, program.size() - at));
  }
  scanner.Finish();
  return scanner.Analysis().looksConverted;
}

// Converts through a handwritten reader that fills whatever capacity it is given.
std::string Converted(const std::string& program, LiftForm form) {
  std::size_t read = 0;
  std::string out;
  StreamConvertOptions options;
  options.form = form;
  StreamConversion result;
  const bool ok = StreamConvert(
      [&](unsigned char* buffer, std::size_t capacity, std::size_t* got) {
        *got = std::min(capacity, program.size() - read);
        std::copy_n(program.data() + read, *got, buffer);
        read += *got;
        return true;
      },
      test::AppendTo(&out), options, &result);
  EXPECT_TRUE(ok);
  // Ensures the lifts were found, as an output without marks would prove nothing.
  EXPECT_EQ(result.analysis.liftCount, 2u);
  return out;
}

// Two lifts: the first G00Z50. is followed by X1.Y1. and does not count.
const std::string kProgram =
    Crlf({"%", "G00Z50.", "X1.Y1.", "G00Z50.", "Z2.", "G01Z-1.F100", "G00Z50.", "Z2.", "M30"});

TEST(MarkLineTest, ALineThatBeginsWithAnApostropheIsSeenInBlocksOfEverySize) {
  const struct {
    const char* what;
    std::string program;
    bool looksConverted;
  } cases[] = {
      {"a converted program", Crlf({"G00Z50.", "X1.", "'2.", "G01Z-1."}), true},
      {"the mark on the first byte", Crlf({"'2.", "M30"}), true},
      {"the mark after a lone LF", "G00Z50.\n'2.\nM30\n", true},
      {"the mark after a lone CR", "G00Z50.\r'2.\rM30\r", true},
      {"an apostrophe inside a line", Crlf({"G00Z50.", "X1.'a", "(it's a comment)"}), false},
      {"a blank before the apostrophe", Crlf({"G00Z50.", " '2."}), false},
      {"a program never converted", kProgram, false},
      {"an empty program", "", false},
  };
  for (const auto& c : cases) {
    // The lower bound of 1 gives the empty program one round; with 0 it would be skipped
    // unchecked.
    for (std::size_t block = 1; block <= std::max<std::size_t>(c.program.size(), 1); ++block) {
      ASSERT_EQ(LooksConverted(c.program, block), c.looksConverted)
          << c.what << ", blocks of " << block;
    }
  }
}

// Only the apostrophe form leaves a mark a program of its own does not
// hold: the others leave a comment or nothing, as any program may have.
TEST(MarkLineTest, OnlyTheApostropheFormsOutputLooksConverted) {
  const struct {
    LiftForm form;
    bool looksConverted;
  } cases[] = {
      {LiftForm::kApostrophe, true},
      {LiftForm::kSemicolon, false},
      {LiftForm::kParen, false},
      {LiftForm::kDelete, false},
  };
  ASSERT_FALSE(LooksConverted(kProgram, kProgram.size()));
  for (const auto& c : cases) {
    const std::string out = Converted(kProgram, c.form);
    // A form expected to give false must still have changed the program.
    ASSERT_NE(out, kProgram);
    EXPECT_EQ(LooksConverted(out, out.size()), c.looksConverted) << out;
  }
}

}  // namespace
}  // namespace zarvel
