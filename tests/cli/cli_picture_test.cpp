// zarvel-cli --picture: a PNG or an SVG of the program as it was, written
// as a fresh file put in place, and the ways it is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Lift 1 (line 4) feeds across at depth and stays; lift 2 (line 8) goes.
const std::string kProgram = Crlf({"T0 (D6)", "G00Z50.", "G01Z-1.F100", "G00Z50.", "Z2.", "G01X10.",
                                   "G00Z50.", "Z2.", "Z-1.", "M30"});

class CliPictureTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliPictureTest, DrawsTheProgramAsItWasAlsoWhenItIsConverted) {
  const std::string path = File("part.nc", kProgram);
  const std::string svg = m_dir / "part.svg";
  test::CliRun run = Run({"--check", "--picture=" + svg, path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  picture: " + svg + "\n"), std::string::npos) << run.out;
  const std::string drawn = test::ReadFile(svg);
  EXPECT_EQ(drawn.rfind("<?xml", 0), 0u);
  EXPECT_NE(drawn.find(">4</text>"), std::string::npos);  // the kept lift, named
  EXPECT_EQ(test::ReadFile(path), kProgram);              // --check writes no program
  // Converting, the picture still shows both lifts, and one kept.
  const std::string png = m_dir / "part.png";
  run = Run({"--picture=" + png, path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(test::ReadFile(path), kProgram);  // converted
  // An existing picture is replaced; nothing else is left beside it.
  File("part.nc", kProgram);
  run = Run({"--check", "--json", "--picture=" + svg, path});
  EXPECT_NE(run.out.find("\"picture\":\"" + svg + "\""), std::string::npos) << run.out;
  EXPECT_EQ(test::ListDir(m_dir.Path()),
            (std::vector<std::string>{"part.nc", "part.png", "part.svg"}));
}

TEST_F(CliPictureTest, AWrongPictureIsAUsageErrorAndTouchesNothing) {
  const std::string path = File("part.nc", kProgram);
  const std::string other = File("other.nc", kProgram);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--picture=" + m_dir / "p.jpg", path},
        {"--picture=", path},
        {"--picture=" + m_dir / "p.svg", path, other},
        {"--picture=" + m_dir / "p.svg", "--diff", path},
        {"--picture=" + path, path}}) {
    SCOPED_TRACE(args[0]);
    const test::CliRun run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--picture"), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"other.nc", "part.nc"}));
}

// A new picture has the mode of any new file of the user's (0666 less the
// umask); a picture put over an existing file keeps that file's mode.
TEST_F(CliPictureTest, ANewPictureHasTheUsualModeAndAReplacedOneKeepsItsMode) {
  const std::string path = File("part.nc", kProgram);
  const std::string svg = m_dir / "part.svg";
  const mode_t mask = ::umask(027);
  test::CliRun run = Run({"--check", "--picture=" + svg, path});
  ::umask(mask);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(::stat(svg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(::chmod(svg.c_str(), 0604), 0);
  run = Run({"--check", "--picture=" + svg, path});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(::stat(svg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"part.nc", "part.svg"}));
}

TEST_F(CliPictureTest, APictureThatCannotBeWrittenFailsTheRunAndLeavesNothing) {
  const std::string path = File("part.nc", kProgram);
  const std::string picture = m_dir / "no-such-folder/part.svg";
  const test::CliRun run = Run({"--check", "--picture=" + picture, path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the picture could not be made"), std::string::npos) << run.err;
  EXPECT_EQ(test::ListDir(m_dir.Path()), std::vector<std::string>{"part.nc"});
}

}  // namespace
}  // namespace zarvel
