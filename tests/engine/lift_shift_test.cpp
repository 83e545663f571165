// Where the conversion says a lift stands in the program it wrote
// (LiftShift): checked against the bytes written, in every form, with the
// tool-parameter run before, among and after the lifts, words before G00Z,
// lifts that share a line, and a run held too long and cut off again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_model_check.h"
#include "stream_convert.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

const char kLift[] = "G00Z50.\r\nZ";

// The lines of `text`, split at LF, each without its CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

struct FoundLift {
  std::uint32_t line;  // 1-based, where its G00Z stands
  std::string before;  // the words before its G00Z on that line
};

// Every lift of `program`, front to back, as the scanner finds them.
std::vector<FoundLift> LiftsOf(const std::string& program) {
  std::vector<FoundLift> lifts;
  for (std::size_t pos = program.find(kLift); pos != std::string::npos;
       pos = program.find(kLift, pos + 1)) {
    const std::size_t lineStart =
        program.rfind('\n', pos) == std::string::npos ? 0 : program.rfind('\n', pos) + 1;
    lifts.push_back(
        {static_cast<std::uint32_t>(1 + std::count(program.begin(), program.begin() + pos, '\n')),
         program.substr(lineStart, pos - lineStart)});
  }
  return lifts;
}

char FormMark(LiftForm form) {
  switch (form) {
    case LiftForm::kApostrophe:
      return '\'';
    case LiftForm::kSemicolon:
      return ';';
    case LiftForm::kParen:
      return '(';
    case LiftForm::kDelete:
      break;
  }
  return 0;
}

// Checks each shift against the output: a kept lift's line is its line as
// written; a lift that went leaves its words before G00Z and its form's
// mark where it stood, and the line after its Z line `after` lines higher
// up (each program below has a line of its own there).
void ExpectShiftsMatch(const std::string& program, const std::string& output,
                       const std::vector<LiftShift>& shifts, const std::vector<bool>& kept,
                       LiftForm form) {
  const std::vector<std::string> in = LinesOf(program);
  const std::vector<std::string> out = LinesOf(output);
  const std::vector<FoundLift> lifts = LiftsOf(program);
  const auto outLine = [&out](std::int64_t line) {
    return line >= 1 && line <= static_cast<std::int64_t>(out.size()) ? out[line - 1]
                                                                      : std::string("(none)");
  };
  for (const LiftShift& shift : shifts) {
    ASSERT_LT(shift.ordinal, lifts.size());
    const FoundLift& lift = lifts[shift.ordinal];
    SCOPED_TRACE("lift " + std::to_string(shift.ordinal) + " on line " + std::to_string(lift.line));
    const std::int64_t written = static_cast<std::int64_t>(lift.line) - shift.before;
    const std::string next = lift.line + 1 < in.size() ? in[lift.line + 1] : "(none)";
    if (kept[shift.ordinal]) {
      EXPECT_EQ(shift.after, shift.before);
      EXPECT_EQ(outLine(written), in[lift.line - 1]);
      continue;
    }
    EXPECT_EQ(outLine(static_cast<std::int64_t>(lift.line) + 2 - shift.after), next);
    if (form == LiftForm::kDelete) {
      EXPECT_EQ(outLine(written), lift.before.empty() ? next : lift.before);
    } else {
      EXPECT_EQ(outLine(written).substr(0, lift.before.size() + 1), lift.before + FormMark(form));
    }
  }
}

struct ShiftCase {
  const char* name;
  std::string program;
  std::vector<std::uint32_t> kept;
};

const std::vector<ShiftCase>& ShiftCases() {
  static const std::vector<ShiftCase> cases = {
      {"the run first, some kept",
       Crlf({"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "X1.", "G40G00Z50.", "Z2.", "X2.",
             "G00Z50.", "Z2.Y1.", "X3.", "N5G00Z50.", "Z2.", "X4.", "M30"}),
       {1, 3}},
      {"the run first, none kept",
       Crlf({"%", "T0 (D6)", "G00Z50.", "Z2.", "X1.", "G40G00Z50.", "Z2.", "X2.", "N5G00Z50.",
             "Z2.", "X4.", "M30"}),
       {}},
      {"the run among the lifts",
       Crlf({"%", "G00Z50.", "Z2.", "X1.", "G00Z50.", "Z2.", "X2.", "T0 (D6)", "G00Z50.", "Z2.",
             "X3.", "M30"}),
       {0, 2}},
      {"the run after the lifts",
       Crlf({"%", "G00Z50.", "Z2.", "X1.", "G00Z50.", "Z2.", "X2.", "T0 (D6)", "M30"}),
       {1}},
      {"every lift kept",
       Crlf({"%", "T0 (D6)", "M08G00Z50.", "Z2.", "X1.", "G00Z50.", "Z2.", "X2.", "M30"}),
       {0, 1}},
      {"words before G00Z after a lift that went",
       Crlf({"G00Z50.", "Z2.", "X1.", "G40G00Z50.", "Z2.M08", "X2.", "G00Z50.", "Z2.", "X3."}),
       {2}},
      {"lifts that share a line",
       Crlf({"%", "G00Z50.", "Z2.G00Z50.", "Z1.", "X1.", "G00Z50.", "Z2.", "X2.", "M30"}),
       {0}},
  };
  return cases;
}

constexpr LiftForm kForms[] = {LiftForm::kApostrophe, LiftForm::kDelete, LiftForm::kParen,
                               LiftForm::kSemicolon};

// A conversion through StreamConvert, in blocks of `blockSize`.
std::string Converted(const std::string& program, const StreamConvertOptions& options,
                      StreamConversion* result) {
  std::string output;
  const WriteFn write = test::AppendTo(&output);
  EXPECT_TRUE(StreamConvert(
      ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()), program.size()), write,
      options, result));
  return output;
}

TEST(LiftShift, EachKeptAndNotedLiftStandsWhereTheOutputHasIt) {
  for (const ShiftCase& c : ShiftCases()) {
    for (const LiftForm form : kForms) {
      for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
        SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(static_cast<int>(form)) +
                     ", blocks of " + std::to_string(block));
        const std::size_t liftCount = LiftsOf(c.program).size();
        std::vector<bool> kept(liftCount, false);
        std::vector<std::uint32_t> noted;
        for (std::uint32_t ordinal : c.kept) kept[ordinal] = true;
        for (std::uint32_t ordinal = 0; ordinal < liftCount; ++ordinal) {
          if (!kept[ordinal]) noted.push_back(ordinal);
        }
        StreamConvertOptions options;
        options.form = form;
        options.keptLifts = c.kept;
        options.notedLifts = noted;
        options.blockSize = block;
        StreamConversion result;
        const std::string output = Converted(c.program, options, &result);
        ASSERT_EQ(result.shifts.size(), liftCount) << test::Printable(output);
        ExpectShiftsMatch(c.program, output, result.shifts, kept, form);
        // Without noted lifts, the kept ones alone.
        options.notedLifts.clear();
        Converted(c.program, options, &result);
        EXPECT_EQ(result.shifts.size(), c.kept.size());
      }
    }
  }
}

// A tool-parameter comment that stays open longer than the hold limit goes
// out, and is cut off again when it closes: the lifts after it stand where
// the cut output has them, the ones in it are in the output no more.
TEST(LiftShift, ARunCutOffAgainTakesItsLinesWithIt) {
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += Crlf({"G00Z50.", "Z2.", "G01X" + std::to_string(i)});
  const std::string program = Crlf({"X1.", "G00Z50.", "Z2.", "X0."}) + "T0 (" + lines + ")\r\n" +
                              Crlf({"G00Z50.", "Z2.", "X2.", "N2G00Z50.", "Z2.", "X3."});
  const std::size_t liftCount = LiftsOf(program).size();
  for (const LiftForm form : kForms) {
    SCOPED_TRACE(static_cast<int>(form));
    std::string output;
    StreamConvertOptions options;
    options.form = form;
    options.blockSize = 4 << 10;
    options.holdLimit = 16 << 10;
    options.keptLifts = {static_cast<std::uint32_t>(liftCount - 1)};
    options.notedLifts = {0, 1, static_cast<std::uint32_t>(liftCount - 2)};
    options.truncate = [&output](std::uint64_t size) {
      output.resize(static_cast<std::size_t>(size));
      return true;
    };
    const WriteFn write = test::AppendTo(&output);
    StreamConversion result;
    ASSERT_TRUE(StreamConvert(
        ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()), program.size()),
        write, options, &result));
    ASSERT_TRUE(result.toolParamRemoved);
    std::vector<bool> kept(liftCount, false);
    kept[liftCount - 1] = true;
    ASSERT_EQ(result.shifts.size(), 3u);  // lift 1 is the run's
    EXPECT_EQ(result.shifts[0].ordinal, 0u);
    EXPECT_EQ(result.shifts[1].ordinal, liftCount - 2);
    ExpectShiftsMatch(program, output, result.shifts, kept, form);
  }
}

}  // namespace
}  // namespace zarvel
