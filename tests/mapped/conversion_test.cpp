/*
 * Runs whole conversions on real files in a temporary folder and compares the bytes that come out.
 * Each program goes through analysis, marking and compaction: marking overwrites unwanted bytes
 * with 0xFF in the mapped working copy, and compaction writes the rest out under the program's
 * name. The order matters, since marking lifts searches for the pattern that the analysis leaves
 * in the file object.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_error_text.h"
#include "mapped_analysis.h"
#include "nc_analysis.h"
#include "save_compacted.h"
#include "test_support.h"
#include "tool_param.h"

namespace zarvel {
namespace {

using test::Crlf;

struct ConversionCase {
  const char* name;
  std::string program;
  // When false, MarkToolParam is not called and the found flag comes out false, even if there is a
  // tool line.
  bool removeToolParam;
  std::string expected;
};

// Analyses, marks and compacts `program` as a conversion does; returns the
// bytes written.
std::string Convert(const std::string& program, bool removeToolParam, bool* toolParamFound,
                    std::string* workingCopyAfter = nullptr) {
  test::TempDir dir;
  const std::string temp = dir / "p.nc.temp";
  const std::string out = dir / "p.nc";
  test::WriteFile(temp, program);
  // Old content at the target, so the expected bytes can only come from the save.
  test::WriteFile(out, "original");
  LocalFileSystem fs;
  CMappedFile file;
  file.SetFileName(temp);
  // An ASSERT cannot be used in a function that returns a value, so a failure here is recorded and
  // the remaining steps still run.
  EXPECT_TRUE(file.Open());
  AnalyseNcProgram(file);
  file.MarkLifts();
  *toolParamFound = removeToolParam && MarkToolParam(file);
  FileError error;
  EXPECT_TRUE(test::SaveCompacted(file, fs, out, &error)) << DescribeFileError(error);
  file.Close();
  if (workingCopyAfter) *workingCopyAfter = test::ReadFile(temp);
  EXPECT_EQ(test::ListDir(dir.Path()), (std::vector<std::string>{"p.nc", "p.nc.temp"}));
  return test::ReadFile(out);
}

TEST(Conversion, RemovesLiftsAndToolParamLine) {
  // A lift shrinks to an apostrophe plus what followed its Z: G00Z50., CR, LF and Z are 10 bytes,
  // of which one is rewritten and nine are dropped. Strings holding a zero byte need an explicit
  // length, or they would end at it.
  const ConversionCase cases[] = {
      {"one lift", Crlf({"G00Z50.", "X1.", "G00Z50.", "Z2."}), false,
       Crlf({"G00Z50.", "X1.", "'2."})},
      {"two lifts", Crlf({"G00Z50.", "Z2.", "X1.", "G00Z50.", "Z2."}), false,
       Crlf({"'2.", "X1.", "'2."})},
      {"tool line at the start", Crlf({"T0 (D6)", "G00Z50.", "X1."}), true,
       Crlf({"G00Z50.", "X1."})},
      {"tool line kept when not asked", Crlf({"T0 (D6)", "G00Z50.", "X1."}), false,
       Crlf({"T0 (D6)", "G00Z50.", "X1."})},
      {"Chinese tool comment removed with all its bytes",
       Crlf({"%", "T0 (\xC6\xBD\xB5\xD7\xB5\xB6)", "G00Z5.", "X1."}), true,
       Crlf({"%", "G00Z5.", "X1."})},
      {"tool line with LF ends takes only its LF", "T0 (D6)\nG00Z50.\nX1.\n", true,
       "G00Z50.\nX1.\n"},
      {"tool line with a lone CR", "T0 (D6)\rG00Z50.\r", true, "G00Z50.\r"},
      {"text after ) on the same line: the run stays", "T0 (D6) S100\r\nX1.\r\n", true,
       "T0 (D6) S100\r\nX1.\r\n"},
      {"text before T0 ( on the same line: the run stays",
       "M6 T0 (torch tool)\r\nG43 (apply tool offsets)\r\n", true,
       "M6 T0 (torch tool)\r\nG43 (apply tool offsets)\r\n"},
      {") as the last byte", "X1.\r\nT0 (D6)", true, "X1.\r\n"},
      {") then CR as the last bytes", "X1.\r\nT0 (D6)\r", true, "X1.\r\n"},
      {"0xFF of the program dropped, zero bytes and the rest kept",
       std::string("X1.\xFF\r\nA\0B\r\n", 11) + "\xC6\xFF"
                                                "C",
       false,
       std::string("X1.\r\nA\0B\r\n", 10) + "\xC6"
                                            "C"},
      {"plain data written byte for byte", Crlf({"%", "G01X1.", "M30"}), false,
       Crlf({"%", "G01X1.", "M30"})},
      {"nothing left", "T0 (D6)\r\n", true, ""},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    EXPECT_EQ(Convert(c.program, c.removeToolParam, &found), c.expected);
  }
}

TEST(Conversion, MarksStayInTheWorkingCopy) {
  bool found = false;
  std::string workingCopy;
  Convert(Crlf({"T0 (D6)", "G00Z5.", "Z1."}), true, &found, &workingCopy);
  EXPECT_TRUE(found);
  // The tool line's 9 bytes all marked; the lift's apostrophe and 8 marks.
  EXPECT_EQ(workingCopy, std::string(9, '\xFF') + "'" + std::string(8, '\xFF') + "1.\r\n");
}

TEST(MarkToolParam, ReportsAMissingRunAndChangesNothing) {
  // No T0 (, no closing parenthesis, and one that comes only before T0 (: none of these forms a
  // run. None holds a lift either, so the output must equal the input.
  for (const std::string& program : {Crlf({"X1."}), Crlf({"T0 (D6", "X1."}), Crlf({") T0 ("})}) {
    // Starts true, so the check below passes only if Convert wrote false.
    bool found = true;
    EXPECT_EQ(Convert(program, true, &found), program);
    EXPECT_FALSE(found);
  }
}

TEST(SaveCompacted, KeepsThePermissionBitsOfTheProgram) {
  test::TempDir dir;
  test::WriteFile(dir / "p.nc.temp", Crlf({"G00Z1.", "Z0."}));
  test::WriteFile(dir / "p.nc", "x");
  // chmod sets exactly these bits, whatever the umask gave the new file; the saved program must
  // carry them over.
  ASSERT_EQ(::chmod((dir / "p.nc").c_str(), 0640), 0);
  LocalFileSystem fs;
  CMappedFile file;
  file.SetFileName(dir / "p.nc.temp");
  ASSERT_TRUE(file.Open());
  FileError error;
  ASSERT_TRUE(test::SaveCompacted(file, fs, dir / "p.nc", &error));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "p.nc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace zarvel
