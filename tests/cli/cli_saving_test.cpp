// zarvel-cli's estimate of the time the removed lifts save: the report's
// lines, the machine it is for (options, a profile file, the user's file),
// the batch's total, and a profile that cannot be used.

#include <gtest/gtest.h>

#include <sstream>

#include "cli_main.h"
#include "cli_run.h"
#include "faulty_file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// One plain lift, from Z-1 up 51 mm and down 48 mm: 0.61 s and 0.58 s on
// the default Z (100 mm/s, 1000 mm/s^2).
const std::string kOneLift =
    Crlf({"T0 (D6)", "G00Z50.", "G01Z-1.F100", "X10.", "G00Z50.", "Z2.", "G01Z-1.", "M30"});
// One plain lift with 60 mm up and 60 mm down.
const std::string kDeepLift =
    Crlf({"G00Z50.", "G01Z-10.F100", "X1.", "G00Z50.", "Z-10.", "Z-12.", "M30"});

class CliSavingTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args, const std::string& userFile = {}) {
    std::ostringstream out, err;
    const int status = cli::RunCli(m_fs, args, out, err, {}, userFile);
    return {status, out.str(), err.str()};
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliSavingTest, TheReportSaysWhatTheRemovedLiftsSaveAndThatItIsAnEstimate) {
  const std::string path = File("part.nc", kOneLift);
  const test::CliRun run = Run({path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  time saved: about 1.2 s (lifts removed: 1, Z travel: 99.0 mm)\n"
                         "    an estimate for the default machine (Z at 6000 mm/min, 1000 "
                         "mm/s^2)\n"),
            std::string::npos)
      << run.out;
  // Writing nothing, it says what it would save.
  File("part.nc", kOneLift);
  EXPECT_NE(Run({"--check", path}).out.find("  time it would save: about 1.2 s"),
            std::string::npos);
}

TEST_F(CliSavingTest, TheOptionsAndTheProfileFileChooseTheMachine) {
  const std::string path = File("part.nc", kDeepLift);
  // 120 mm at 100 mm/min: 72 s, and 0.0017 s twice to reach the rate.
  test::CliRun run = Run({"--check", "--rapid-z=100", path});
  EXPECT_NE(run.out.find("about 1 min 12 s (lifts removed: 1, Z travel: 120.0 mm)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("the default machine (Z at 100 mm/min, 1000 mm/s^2)"), std::string::npos);
  // A file names the machine; an option still goes over it.
  const std::string profile = File("vmc.conf", "name = VMC\nrapid_z = 3000\nacceleration = 500\n");
  run = Run({"--check", "--machine=" + profile, path});
  // 60 mm each way at 50 mm/s: 1.2 s and 0.1 s to speed up and stop, twice.
  EXPECT_NE(run.out.find("about 2.6 s"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("an estimate for " + profile + " (VMC) (Z at 3000 mm/min, 500 mm/s^2)"),
            std::string::npos)
      << run.out;
  run = Run({"--check", "--json", "--machine=" + profile, "--acceleration=2000", path});
  EXPECT_NE(run.out.find("\"machine\":{\"file\":\"" + profile +
                         "\",\"name\":\"VMC\",\"rapid_z\":3000.0,\"rapid_xy\":10000.0,"
                         "\"acceleration\":2000.0}"),
            std::string::npos)
      << run.out;
  // The user's own file holds where no --machine is given.
  run = Run({"--check", path}, profile);
  EXPECT_NE(run.out.find("an estimate for " + profile + " (VMC)"), std::string::npos) << run.out;
  // Where the user has none, the defaults.
  run = Run({"--check", path}, m_dir / "none/machine.conf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("the default machine"), std::string::npos);
}

TEST_F(CliSavingTest, TheBatchAddsThePrograms) {
  const std::string a = File("a.nc", kOneLift);
  const std::string b = File("b.nc", kDeepLift);
  const test::CliRun run = Run({"--check", a, b});
  // 1.19 s and 1.4 s (60 / 100 + 0.1 twice).
  EXPECT_NE(run.out.find("all 2 programs: time it would save: about 2.6 s (lifts removed: 2, Z "
                         "travel: 219.0 mm)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Run({"--check", a}).out.find("all "), std::string::npos);  // one program: no total
}

TEST_F(CliSavingTest, AProfileThatCannotBeUsedStopsTheRunBeforeAnyProgram) {
  const std::string path = File("part.nc", kOneLift);
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"unknown key", "rapid_z = 100\nspeed = 3\n", ", line 2: unknown key 'speed'"},
      {"bad number", "acceleration = -1\n", ", line 1: acceleration takes a number above 0"},
      {"binary", std::string("\0\1\2", 3), ": not a profile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string profile = File("bad.conf", c.text);
    for (const bool given : {true, false}) {
      const test::CliRun run = given ? Run({"--machine=" + profile, path}) : Run({path}, profile);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err.rfind("zarvel-cli: machine profile " + profile + c.says, 0), 0u) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(test::ReadFile(path), kOneLift);  // not converted
    }
  }
  // A --machine that is not there, or is a folder, is an error too.
  for (const std::string& missing : {m_dir / "none.conf", m_dir.Path()}) {
    const test::CliRun run = Run({"--machine=" + missing, path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("zarvel-cli: machine profile " + missing + ": ", 0), 0u) << run.err;
  }
  EXPECT_EQ(test::ReadFile(path), kOneLift);
}

TEST_F(CliSavingTest, ARateMustBeAPositiveNumber) {
  const std::string path = File("part.nc", kOneLift);
  for (const char* option : {"--rapid-z=0", "--rapid-xy=fast", "--acceleration", "--machine="}) {
    SCOPED_TRACE(option);
    const test::CliRun run = Run({option, path});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Run 'zarvel-cli --help'"), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ReadFile(path), kOneLift);
}

}  // namespace
}  // namespace zarvel
