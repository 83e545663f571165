// zarvel-cli --check and --refuse-risky: what they report and that they
// leave the programs they do not convert exactly as they were.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// A lift whose next move feeds across (line 4) and one whose Z line holds a
// Y target (line 7).
const std::string kRisky = Crlf(
    {"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "X5.", "G00Z50.", "Z2.Y1.", "Z-1.", "M30"});
// Its one lift is followed by a plunge.
const std::string kPlain =
    Crlf({"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "Z-1.", "X5.", "M30"});

// What a program holds and when it was last written.
struct Stamp {
  std::string bytes;
  long long seconds;
  long nanoseconds;
  bool operator==(const Stamp& other) const {
    return bytes == other.bytes && seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
};

class CliCheckTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  // A program written an hour ago: a rewrite, even within the clock's
  // tick, shows in its modification time.
  std::string Program(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 123456789}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
  static Stamp StampOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return {test::ReadFile(path), static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliCheckTest, CheckWritesNothing) {
  const std::vector<std::vector<std::string>> ways = {
      {"--check"}, {"--check", "--json"}, {"--check", "--keep-temp"}, {"--check", "--dry-run"}};
  for (std::vector<std::string> args : ways) {
    SCOPED_TRACE(args.back());
    const std::string path = Program("part.nc", kRisky);
    const Stamp before = StampOf(path);
    args.push_back(path);
    const test::CliRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(StampOf(path), before);
    EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
  }
}

TEST_F(CliCheckTest, TextReportCountsEveryKindInAFixedOrder) {
  const std::string path = Program("part.nc", kRisky);
  const test::CliRun run = Run({"--check", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\n  checks: rapid-at-depth 0, target-lost 1, arc-mode 0, "
                         "feed-across 1, plain 0\n"),
            std::string::npos)
      << run.out;
  // Without a check there is no such line.
  EXPECT_EQ(Run({"--dry-run", path}).out.find("checks:"), std::string::npos);
}

TEST_F(CliCheckTest, JsonListsEachLiftsLineAndKind) {
  const std::string path = Program("part.nc", kRisky);
  const test::CliRun run = Run({"--check", "--json", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\"file\":\"" + path +
                         "\",\"tool_param\":\"T0 (D6)\",\"safe_height\":\"50.\",\"lift_count\":2,"
                         "\"lift_lines\":[4,7],\"checks\":[{\"line\":4,\"kind\":\"feed-across\"},"
                         "{\"line\":7,\"kind\":\"target-lost\"}],\"converted\":false,"
                         "\"messages\":[],\"error\":null}\n");
  // Only a check reports checks.
  EXPECT_EQ(Run({"--dry-run", "--json", path}).out.find("\"checks\""), std::string::npos);
}

TEST_F(CliCheckTest, RefuseRiskyLeavesARiskyProgramUntouched) {
  const std::string path = Program("part.nc", kRisky);
  const Stamp before = StampOf(path);
  const test::CliRun run = Run({"--refuse-risky", "--json", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(StampOf(path), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
  EXPECT_EQ(run.err, "zarvel-cli: " + path +
                         ": 2 of 2 lifts are risky to remove; not converted (--refuse-risky)\n");
  EXPECT_NE(run.out.find("\"converted\":false"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("{\"line\":7,\"kind\":\"target-lost\"}"), std::string::npos) << run.out;
}

TEST_F(CliCheckTest, RefuseRiskyConvertsAPlainProgramAsAPlainConversionDoes) {
  const std::string checked = Program("checked.nc", kPlain);
  const std::string plain = Program("plain.nc", kPlain);
  const test::CliRun run = Run({"--refuse-risky", checked});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  checks: rapid-at-depth 0, target-lost 0, arc-mode 0, "
                         "feed-across 0, plain 1\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("文件" + checked + "已转换"), std::string::npos) << run.out;
  EXPECT_EQ(Run({plain}).status, 0);
  EXPECT_EQ(test::ReadFile(checked), test::ReadFile(plain));
  EXPECT_EQ(test::ReadFile(checked), Crlf({"%", "G01X0.F300", "'2.", "Z-1.", "X5.", "M30"}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"checked.nc", "plain.nc"}));
}

TEST_F(CliCheckTest, RefuseRiskyGoesOnWithTheNextProgram) {
  const std::string risky = Program("a.nc", kRisky);
  const std::string plain = Program("b.nc", kPlain);
  const Stamp before = StampOf(risky);
  const test::CliRun run = Run({"--refuse-risky", risky, plain});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(StampOf(risky), before);
  EXPECT_NE(test::ReadFile(plain), kPlain);
  EXPECT_EQ(run.err.find(plain), std::string::npos) << run.err;
}

// The check vouches for the version it read, and no other is converted.
TEST_F(CliCheckTest, RefuseRiskyConvertsNothingThatChangedWhileChecked) {
  const std::string path = Program("part.nc", kPlain);
  m_fs.faults.afterFirstRead = [&path](const std::string&) {
    test::WriteFile(path, kPlain + Crlf({"G00Z50.", "Z2.", "X9."}));
  };
  const test::CliRun run = Run({"--refuse-risky", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
  EXPECT_EQ(test::ReadFile(path), kPlain + Crlf({"G00Z50.", "Z2.", "X9."}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

TEST_F(CliCheckTest, RefuseRiskyWithAnOptionThatWritesOtherwiseIsAUsageError) {
  const std::string path = Program("part.nc", kPlain);
  const Stamp before = StampOf(path);
  for (const char* other : {"--keep-temp", "--dry-run", "--check"}) {
    SCOPED_TRACE(other);
    const test::CliRun run = Run({"--refuse-risky", other, path});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--refuse-risky"), std::string::npos) << run.err;
  }
  EXPECT_EQ(StampOf(path), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

}  // namespace
}  // namespace zarvel
