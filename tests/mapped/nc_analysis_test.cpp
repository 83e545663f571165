/*
 * Checks what AnalyseNcProgram reads from a program: the tool text from T0 ( to its closing
 * parenthesis, the safe height after the first G00Z, and the number of lifts. A lift is a rapid
 * move to exactly that height whose next line starts with Z. The search pattern built from the
 * height decides what counts, and it stays set in the file object afterwards.
 */
#include <gtest/gtest.h>

#include "mapped_analysis.h"
#include "nc_analysis.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Opens `bytes` as a working copy in a fresh folder.
class OpenedProgram {
 public:
  explicit OpenedProgram(std::string_view bytes) {
    test::WriteFile(m_dir / "p.nc.temp", bytes);
    m_file.SetFileName(m_dir / "p.nc.temp");
    EXPECT_TRUE(m_file.Open());
  }
  CMappedFile& File() { return m_file; }

 private:
  // Members are destroyed in reverse order, so the file object lets go of its file before the
  // folder object goes.
  test::TempDir m_dir;
  CMappedFile m_file;
};

struct AnalysisCase {
  const char* name;
  std::string program;
  std::string toolParam;
  // Empty both when no height was found and when CR LF directly follows G00Z; in the second case
  // lifts can still be counted.
  std::string safeHeight;
  std::uint32_t liftCount;
};

TEST(AnalyseNcProgram, FindsToolParamSafeHeightAndLifts) {
  const AnalysisCase cases[] = {
      {"first rapid move followed by X is no lift",
       Crlf({"T0 (D6)", "G00Z50.", "X1.Y1.", "Z2.", "G01Z-1.F300", "G00Z50.", "Z2."}), "T0 (D6)",
       "50.", 1},
      {"second of two rapid moves is the lift", Crlf({"G00Z50.", "G00Z50.", "Z2."}), "", "50.", 1},
      {"no T0 ( and no G00Z", Crlf({"X1.", "Z2."}), "", "", 0},
      {"T0 ( without a closing parenthesis", Crlf({"T0 (D6", "G00Z5.", "Z1."}), "", "5.", 1},
      {"G00Z directly followed by CR LF", Crlf({"G00Z", "Z1.", "G00Z", "Z2."}), "", "", 2},
      {"lift whose Z is the last byte", Crlf({"G00Z9."}) + "Z", "", "9.", 1},
      {"no CR LF after the first G00Z", "G00Z50.\nZ2.\nG00Z50.\nZ2.\n", "", "", 0},
      {"only the first T0 ( and G00Z count",
       Crlf({"T0 (A)", "T0 (B)", "G00Z7.", "G00Z8.", "Z1.", "G00Z7.", "Z1."}), "T0 (A)", "7.", 1},
      {"a rapid move to another height is no lift", Crlf({"G00Z50.", "X0.", "G00Z60.", "Z2."}), "",
       "50.", 0},
      {"GBK comment kept byte for byte",
       Crlf({"T0 (\xC6\xBD\xB5\xD7\xB5\xB6 D6)", "G00Z50.", "G00Z50.", "Z2."}),
       "T0 (\xC6\xBD\xB5\xD7\xB5\xB6 D6)", "50.", 1},
      {"parenthesis before T0 ( is not its end", Crlf({"(X)", "T0 (Y)"}), "T0 (Y)", "", 0},
  };
  for (const AnalysisCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedProgram program(c.program);
    NcAnalysis result = AnalyseNcProgram(program.File());
    EXPECT_EQ(result.toolParam, c.toolParam);
    EXPECT_EQ(result.safeHeight, c.safeHeight);
    EXPECT_EQ(result.liftCount, c.liftCount);
    EXPECT_EQ(program.File().Pattern(), BuildLiftPattern(c.safeHeight));
  }
}

TEST(AnalyseNcProgram, SafeHeightOver253BytesMakesAPatternThatIsNeverFound) {
  // The pattern adds 7 bytes to the height, G00Z before it and CR, LF, Z after it: 254 gives 261,
  // one over the 260 that Find accepts, while 253 just fits. The height itself is still reported
  // whole.
  const std::string height254(254, '5');
  OpenedProgram program(Crlf({"G00Z" + height254, "Z1.", "G00Z" + height254, "Z1."}));
  NcAnalysis result = AnalyseNcProgram(program.File());
  EXPECT_EQ(result.safeHeight, height254);
  EXPECT_EQ(result.liftCount, 0u);

  const std::string height253(253, '5');
  OpenedProgram fits(Crlf({"G00Z" + height253, "Z1."}));
  EXPECT_EQ(AnalyseNcProgram(fits.File()).liftCount, 1u);
}

// An empty height still gives a usable pattern, which matches a bare G00Z line followed by a Z.
TEST(BuildLiftPattern, FramesTheSafeHeight) {
  EXPECT_EQ(BuildLiftPattern("50."), "G00Z50.\r\nZ");
  EXPECT_EQ(BuildLiftPattern(""), "G00Z\r\nZ");
}

}  // namespace
}  // namespace zarvel
