// The bytes of each lift form at the corners of a program, the same through
// every way a conversion goes: streamed in blocks of every size, through a
// marked working copy, as the diff that patch applies, and in the model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff_applier.h"
#include "engine_model_check.h"
#include "file_error_text.h"
#include "mapped_analysis.h"
#include "mapped_file.h"
#include "program_diff.h"
#include "reference_model.h"
#include "save_compacted.h"
#include "stream_convert.h"
#include "test_support.h"
#include "tool_param.h"

namespace zarvel {
namespace {

// One input and the whole output it must give in each form. Every expectation is written out in
// full, so a route that drops or adds a single byte, a CR or LF included, fails.
struct FormCase {
  const char* name;
  std::string program;
  std::string apostrophe;
  std::string deleted;
  std::string paren;
  std::string semicolon;
  // Ordinals count from 0, so {0} leaves the first lift as it stands and converts the second. A
  // case that omits the list converts all its lifts.
  std::vector<std::uint32_t> kept = {};  // lifts left in, by ordinal
};

// A lift here is the ten bytes G00Z50. CR LF Z. The apostrophe and semicolon forms put one mark in
// their place, so G00Z50. CR LF Z2. becomes '2. or ;2. in the output. The delete form also drops
// the rest of the Z line, but words before the lift stay on a line of their own, as N3 does. The
// paren form closes before the line end and wraps around comments already there: 2.(KEEP)X5.
// becomes (2.)(KEEP)(X5.). A G00Z50. followed by X1. is no lift and stays. The T0 (D6) line and
// the 0xFF byte are gone in all forms.
const std::vector<FormCase>& Cases() {
  // Built once and handed out by reference, so the tests can hold references into it. The literal
  // with the 0xFF byte is split in two because \xFF5 would be read as one hex escape, swallowing
  // the digit 5.
  static const std::vector<FormCase> cases = {
      {"a lift at the start of the data", "G00Z50.\r\nZ2.\r\nX1.\r\n", "'2.\r\nX1.\r\n", "X1.\r\n",
       "(2.)\r\nX1.\r\n", ";2.\r\nX1.\r\n"},
      {"a lift at the end, its Z line without CR LF", "G00Z50.\r\nX1.\r\nG00Z50.\r\nZ2.",
       "G00Z50.\r\nX1.\r\n'2.", "G00Z50.\r\nX1.\r\n", "G00Z50.\r\nX1.\r\n(2.)",
       "G00Z50.\r\nX1.\r\n;2."},
      {"a lift whose Z is the last byte", "G00Z50.\r\nX1.\r\nG00Z50.\r\nZ", "G00Z50.\r\nX1.\r\n'",
       "G00Z50.\r\nX1.\r\n", "G00Z50.\r\nX1.\r\n()", "G00Z50.\r\nX1.\r\n;"},
      {"a lift right after the tool-parameter line", "T0 (D6)\r\nG00Z50.\r\nZ2.\r\nX1.\r\n",
       "'2.\r\nX1.\r\n", "X1.\r\n", "(2.)\r\nX1.\r\n", ";2.\r\nX1.\r\n"},
      {"a lift right before the tool-parameter line",
       "G00Z50.\r\nX1.\r\nG00Z50.\r\nZ2.\r\nT0 (D6)\r\nX2.\r\n", "G00Z50.\r\nX1.\r\n'2.\r\nX2.\r\n",
       "G00Z50.\r\nX1.\r\nX2.\r\n", "G00Z50.\r\nX1.\r\n(2.)\r\nX2.\r\n",
       "G00Z50.\r\nX1.\r\n;2.\r\nX2.\r\n"},
      {"two lifts in a row", "G00Z50.\r\nX1.\r\nG00Z50.\r\nZ2.\r\nG00Z50.\r\nZ3.\r\nX2.\r\n",
       "G00Z50.\r\nX1.\r\n'2.\r\n'3.\r\nX2.\r\n", "G00Z50.\r\nX1.\r\nX2.\r\n",
       "G00Z50.\r\nX1.\r\n(2.)\r\n(3.)\r\nX2.\r\n", "G00Z50.\r\nX1.\r\n;2.\r\n;3.\r\nX2.\r\n"},
      {"a lift that starts on the Z line of another", "G00Z50.\r\nZ2.G00Z50.\r\nZ3.\r\nX2.\r\n",
       "'2.'3.\r\nX2.\r\n", "X2.\r\n", "(2.)(3.)\r\nX2.\r\n", ";2.;3.\r\nX2.\r\n"},
      {"N numbers before the lift", "N1G00Z50.\r\nN2X1.\r\nN3G00Z50.\r\nZ2.\r\nN4X2.\r\n",
       "N1G00Z50.\r\nN2X1.\r\nN3'2.\r\nN4X2.\r\n", "N1G00Z50.\r\nN2X1.\r\nN3\r\nN4X2.\r\n",
       "N1G00Z50.\r\nN2X1.\r\nN3(2.)\r\nN4X2.\r\n", "N1G00Z50.\r\nN2X1.\r\nN3;2.\r\nN4X2.\r\n"},
      {"words before a lift at the end", "G00Z50.\r\nX1.\r\nN9G00Z50.\r\nZ2.",
       "G00Z50.\r\nX1.\r\nN9'2.", "G00Z50.\r\nX1.\r\nN9\r\n", "G00Z50.\r\nX1.\r\nN9(2.)",
       "G00Z50.\r\nX1.\r\nN9;2."},
      {"a comment of its own and a word on the Z line", "G00Z50.\r\nZ2.(KEEP)X5.\r\nX1.\r\n",
       "'2.(KEEP)X5.\r\nX1.\r\n", "X1.\r\n", "(2.)(KEEP)(X5.)\r\nX1.\r\n",
       ";2.(KEEP)X5.\r\nX1.\r\n"},
      {"a semicolon comment on the Z line", "G00Z50.\r\nZ2.;A (B)\r\nX1.\r\n",
       "'2.;A (B)\r\nX1.\r\n", "X1.\r\n", "(2.);A (B)\r\nX1.\r\n", ";2.;A (B)\r\nX1.\r\n"},
      {"parentheses that do not pair on the Z line", "G00Z50.\r\nZ2.)A(B\r\nX1.\r\n",
       "'2.)A(B\r\nX1.\r\n", "X1.\r\n", "(2.)(A)(B\r\nX1.\r\n", ";2.)A(B\r\nX1.\r\n"},
      {"a 0xFF byte and a lone LF on the Z line",
       "G00Z50.\r\nZ2.\xFF"
       "5\nX1.\r\n",
       "'2.5\nX1.\r\n", "X1.\r\n", "(2.5)\nX1.\r\n", ";2.5\nX1.\r\n"},
      {"a kept lift stays as it is",
       "G00Z50.\r\nZ2.\r\nX1.\r\nG00Z50.\r\nZ3.\r\n",
       "G00Z50.\r\nZ2.\r\nX1.\r\n'3.\r\n",
       "G00Z50.\r\nZ2.\r\nX1.\r\n",
       "G00Z50.\r\nZ2.\r\nX1.\r\n(3.)\r\n",
       "G00Z50.\r\nZ2.\r\nX1.\r\n;3.\r\n",
       {0}},
  };
  return cases;
}

// Ties a form to the field of FormCase that holds its expected bytes. The pointer to member lets
// one loop check all forms without a switch.
struct FormExpected {
  LiftForm form;
  const char* name;
  std::string FormCase::*bytes;
};

// A new form needs a field in FormCase and a row here, or the tests below pass it by. The
// apostrophe row comes first, so marked[0] in the last test is the copy made with that form.
constexpr FormExpected kForms[] = {
    {LiftForm::kApostrophe, "apostrophe", &FormCase::apostrophe},
    {LiftForm::kDelete, "delete", &FormCase::deleted},
    {LiftForm::kParen, "paren", &FormCase::paren},
    {LiftForm::kSemicolon, "semicolon", &FormCase::semicolon},
};

// The streamed route: the program is read from memory and the output gathered in a string, with no
// file involved.
std::string Streamed(const FormCase& c, LiftForm form, std::size_t block) {
  std::string out;
  StreamConvertOptions options;
  options.form = form;
  options.keptLifts = c.kept;
  options.blockSize = block;
  StreamConversion result;
  const bool ok = StreamConvert(
      ReadFromMemory(reinterpret_cast<const unsigned char*>(c.program.data()), c.program.size()),
      test::AppendTo(&out), options, &result);
  // A helper that returns a string cannot use ASSERT, so a failure is recorded here and the
  // partial output goes back to be compared as well.
  EXPECT_TRUE(ok);
  return out;
}

// The working-copy route, on real files. Both files start with the same bytes; the lifts and the
// tool-parameter run are marked in p.nc.temp, and the compacted result is saved over p.nc, which
// is what gets read back. The directory is declared before the mapping, so it is destroyed after
// it.
std::string Mapped(const FormCase& c, LiftForm form) {
  test::TempDir dir;
  const std::string program = dir / "p.nc";
  const std::string temp = dir / "p.nc.temp";
  test::WriteFile(program, c.program);
  test::WriteFile(temp, c.program);
  CMappedFile file;
  file.SetFileName(temp);
  EXPECT_TRUE(file.Open());
  AnalyseNcProgram(file);
  file.SetLiftForm(form);
  file.MarkLiftsExcept(c.kept);
  MarkToolParam(file);
  LocalFileSystem fs;
  FileError error;
  EXPECT_TRUE(test::SaveCompacted(file, fs, program, &error)) << DescribeFileError(error);
  file.Close();
  return test::ReadFile(program);
}

// The diff route: the diff is made in memory, then applied to the original program, so it must be
// well formed as well as carry the right bytes.
std::string Patched(const FormCase& c, LiftForm form) {
  DiffOptions options;
  options.form = form;
  options.keptLifts = c.kept;
  // Three bytes is less than a lift's ten, so each lift is spread over several reads.
  options.blockSize = 3;
  options.oldLabel = options.newLabel = "p.nc";
  std::string diff;
  ProgramDiff result;
  const std::string& program = c.program;
  // The first callback makes a new reader that starts at the first byte on each call, so reading
  // the program again does not depend on where an earlier reader stopped.
  EXPECT_TRUE(StreamDiff(
      [&program]() {
        return ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()),
                              program.size());
      },
      [&diff](const unsigned char* data, std::size_t size) {
        diff.append(reinterpret_cast<const char*>(data), size);
        return true;
      },
      options, &result));
  std::string patched, error;
  EXPECT_TRUE(test::ApplyUnifiedDiff(program, diff, &patched, &error)) << error << "\n" << diff;
  return patched;
}

TEST(LiftForm, EachFormGivesItsBytesThroughEveryWay) {
  for (const FormCase& c : Cases()) {
    for (const FormExpected& f : kForms) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.name);
      const std::string& expected = c.*f.bytes;
      // From one byte at a time up to the whole program at once, so a block boundary falls at each
      // position inside it. The first case has 19 bytes and is converted 19 times per form. ASSERT
      // stops at the first block size that differs.
      for (std::size_t block = 1; block <= c.program.size(); ++block) {
        ASSERT_EQ(test::Printable(Streamed(c, f.form, block)), test::Printable(expected))
            << "read in blocks of " << block;
      }
      EXPECT_EQ(test::Printable(Mapped(c, f.form)), test::Printable(expected));
      EXPECT_EQ(test::Printable(Patched(c, f.form)), test::Printable(expected));
      // The reference model must agree with the same literal bytes, not just with the engine, so
      // an error common to both still shows.
      const test::model::Conversion model = test::model::Convert(
          c.program, test::model::Analyse(c.program), true, "p.nc", c.kept, f.form);
      EXPECT_EQ(test::Printable(model.compacted), test::Printable(expected));
    }
  }
}

// The marks of a working copy are the same in every form: a kept working
// copy compacts to the apostrophe form, whatever form was written.
TEST(LiftForm, TheWorkingCopyIsMarkedAlikeInEveryForm) {
  // The second lift has a word before it and a comment on its Z line, where the written forms
  // differ from each other.
  const std::string program = "G00Z50.\r\nX1.\r\nN3G00Z50.\r\nZ2.(A)\r\nX2.\r\n";
  std::vector<std::string> marked;
  for (const FormExpected& f : kForms) {
    test::TempDir dir;
    const std::string temp = dir / "p.nc.temp";
    test::WriteFile(temp, program);
    CMappedFile file;
    file.SetFileName(temp);
    ASSERT_TRUE(file.Open());
    AnalyseNcProgram(file);
    file.SetLiftForm(f.form);
    file.MarkLifts();
    // The bytes are copied out because the mapping and its directory end with this round of the
    // loop.
    marked.emplace_back(reinterpret_cast<const char*>(file.Data()), file.Length());
  }
  for (const std::string& m : marked) EXPECT_EQ(test::Printable(m), test::Printable(marked[0]));
  EXPECT_EQ(test::model::Compact(marked[0]), "G00Z50.\r\nX1.\r\nN3'2.(A)\r\nX2.\r\n");
}

}  // namespace
}  // namespace zarvel
