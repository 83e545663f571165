// zarvel-cli --check and --risky: what they report, what each way writes,
// and that they leave the programs they do not convert exactly as they were.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "reference_model.h"
#include "test_support.h"
#include "zarvel_texts.h"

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
  // Nanoseconds are kept beside the seconds so that a rewrite within the same second still makes
  // two stamps differ.
  long nanoseconds;
  // Equal only if the bytes and both parts of the time match: a program written again with the
  // same content counts as touched.
  bool operator==(const Stamp& other) const {
    return bytes == other.bytes && seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
};

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with its own folder and
// its own m_fs; files and faults from one test do not reach the next.
class CliCheckTest : public ::testing::Test {
 protected:
  // Each run in a test goes through the same m_fs, so a fault set there before the call is in
  // place while the command works.
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  // A program written an hour ago: a rewrite, even within the clock's
  // tick, shows in its modification time.
  std::string Program(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time. Its fraction is not zero, so a rewrite that put back only the whole
    // seconds would show as well.
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 123456789}};
    // EXPECT, not ASSERT: a fatal assertion returns without a value, and this method has to return
    // the path.
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
  static Stamp StampOf(const std::string& path) {
    // Zeroed first, so that after a failed stat the stamp holds zeros and not indeterminate
    // values.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return {test::ReadFile(path), static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliCheckTest, CheckWritesNothing) {
  // The options that shape the output or the working copy are each paired with --check, which has
  // to win over them: not even --keep-temp may leave a file.
  const std::vector<std::vector<std::string>> ways = {
      {"--check"}, {"--check", "--json"}, {"--check", "--keep-temp"}, {"--check", "--dry-run"}};
  // Taken by value because the path is appended below. The trace is set before that, so it names
  // the last option and not the path.
  for (std::vector<std::string> args : ways) {
    SCOPED_TRACE(args.back());
    // Writes the program afresh in each pass, so each way starts from the same bytes and the
    // hour-old time.
    const std::string path = Program("part.nc", kRisky);
    const Stamp before = StampOf(path);
    args.push_back(path);
    const test::CliRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(StampOf(path), before);
    // The stamp covers only the program itself; the listing is what catches a working copy left
    // beside it.
    EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
  }
}

TEST_F(CliCheckTest, TextReportCountsTheKindsSomeLiftHas) {
  const std::string path = Program("part.nc", kRisky);
  const test::CliRun run = Run({"--check", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\n  checks: target-lost 1, feed-across 1\n"), std::string::npos)
      << run.out;
  // What the default conversion would do: each risky lift stays, named.
  EXPECT_NE(run.out.find("  would keep 2 risky lifts:\n"
                         "    line 4: feed-across (the tool feeds across lower than the program "
                         "had it); line 6 X: the tool at an unknown height (the program had "
                         "it at Z2.)\n"
                         "    line 7: target-lost (the coordinates on the lift's line go with it: "
                         "the tool never gets there); line 8: Y\n"),
            std::string::npos)
      << run.out;
  // Without --check there is no count line, nor for a program without lifts.
  EXPECT_EQ(Run({"--dry-run", path}).out.find("checks:"), std::string::npos);
  const std::string noLift = Program("nolift.nc", "G00Z50.\r\nG01Z-1.\r\nM30\r\n");
  EXPECT_EQ(Run({"--check", noLift}).out.find("checks:"), std::string::npos);
}

TEST_F(CliCheckTest, JsonListsEachLiftsLineKindAndWhetherItGoes) {
  const std::string path = Program("part.nc", kRisky);
  const test::CliRun run = Run({"--check", "--json", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.out,
      "{\"file\":\"" + path +
          "\",\"tool_param\":\"T0 (D6)\",\"safe_height\":\"50.\",\"lift_count\":2,"
          "\"lift_lines\":[4,7],\"looks_converted\":false,\"checks\":[{\"line\":4,\"kind\":\"feed-"
          "across\","
          "\"removed\":false},{\"line\":7,\"kind\":\"target-lost\",\"removed\":false}],"
          "\"saving\":{\"estimate\":true,\"lifts_removed\":0,\"z_travel_mm\":0.0,\"seconds\":0.0,"
          "\"machine\":{\"file\":null,\"name\":\"\",\"rapid_z\":6000.0,\"rapid_xy\":10000.0,"
          "\"acceleration\":1000.0}},"
          "\"converted\":false,\"messages\":[],\"error\":null}\n");
  // --risky=remove would take both, and says how many risky lifts go.
  EXPECT_NE(Run({"--check", "--json", "--risky=remove", path})
                .out.find("\"checks\":[{\"line\":4,\"kind\":\"feed-across\",\"removed\":true},"
                          "{\"line\":7,\"kind\":\"target-lost\",\"removed\":true}],"
                          "\"risky_removed\":2,"),
            std::string::npos);
}

// The three ways with one program: byte for byte what the model writes with
// the risky lifts kept, with none kept, and nothing at all.
TEST_F(CliCheckTest, KeepRemoveAndRefuseWriteWhatTheyPromise) {
  const std::string mixed = Crlf({"%", "T0 (D6)", "G01X0.F300", "G00Z50.", "Z2.", "X5.", "G00Z50.",
                                  "Z2.", "Z-1.", "M30"});  // risky, then plain
  // The model analyses the program apart from the command's run, so the expected bytes do not come
  // from the output under test.
  const test::model::Analysis analysis = test::model::Analyse(mixed);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string expected;
  } ways[] = {
      {{}, 0, test::model::Convert(mixed, analysis, true, "P", {0}).program},
      {{"--risky=keep"}, 0, test::model::Convert(mixed, analysis, true, "P", {0}).program},
      {{"--risky=remove"}, 0, test::model::Convert(mixed, analysis, true, "P").program},
      {{"--risky=refuse"}, 1, mixed},
      {{"--refuse-risky"}, 1, mixed},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.args.empty() ? "default" : way.args[0]);
    const std::string path = Program("part.nc", mixed);
    std::vector<std::string> args = way.args;
    args.push_back(path);
    const test::CliRun run = Run(args);
    EXPECT_EQ(run.status, way.status) << run.err;
    EXPECT_EQ(test::ReadFile(path), way.expected);
    EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
  }
  // Guards the table above: if the model wrote the same program with and without the kept lift,
  // the keep and remove rows could not tell the two ways apart.
  EXPECT_NE(test::model::Convert(mixed, analysis, true, "P", {0}).program,
            test::model::Convert(mixed, analysis, true, "P").program);
}

TEST_F(CliCheckTest, TheTextReportNamesTheFirstTwentyKeptLiftsAndCountsTheRest) {
  std::vector<std::string> lines = {"%", "G01X0.F300"};
  // Each lift leaves the tool at Z-1 for the move across: line 4, 8, ...
  for (int i = 0; i < 23; ++i) {
    lines.insert(lines.end(), {"G01Z-1.", "G00Z50.", "Z2.", "X" + std::to_string(i + 1) + "."});
  }
  lines.push_back("M30");
  const std::string path = Program("part.nc", Crlf(lines));
  const test::CliRun run = Run({path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  kept 23 risky lifts:\n    line 4: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    line 80: "), std::string::npos) << run.out;  // the 20th
  EXPECT_EQ(run.out.find("    line 84: "), std::string::npos) << run.out;  // the 21st
  EXPECT_NE(run.out.find("    ... and 3 more\n"), std::string::npos) << run.out;
  EXPECT_EQ(test::ReadFile(path), Crlf(lines));  // every lift risky: nothing written
}

// Both ways through a program, the single reading and --keep-temp's
// working copy, say so when every lift stays and nothing else would go.
TEST_F(CliCheckTest, AProgramWhoseLiftsAllStaySaysItIsUnchanged) {
  const std::string program = Crlf({"%", "G01X0.F300", "G01Z-1.", "G00Z50.", "Z2.", "X5.", "M30"});
  for (const std::vector<std::string>& way :
       {std::vector<std::string>{}, std::vector<std::string>{"--keep-temp"}}) {
    const std::string path = Program("part.nc", program);
    std::vector<std::string> args = way;
    args.push_back(path);
    const test::CliRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(texts::kAllLiftsKept), std::string::npos) << run.out;
    // The words mean "converted": the report must not claim a conversion when the bytes stay the
    // same.
    EXPECT_EQ(run.out.find("已转换"), std::string::npos) << run.out;
    EXPECT_EQ(test::ReadFile(path), program);
    // Clears away a working copy before the next pass and the end of the test. The result is
    // ignored, so it does not matter whether this way left one.
    std::remove((path + ".temp").c_str());
  }
}

TEST_F(CliCheckTest, RefuseRiskyLeavesARiskyProgramUntouchedAndNamesEachLift) {
  const std::string path = Program("part.nc", kRisky);
  const Stamp before = StampOf(path);
  const test::CliRun run = Run({"--refuse-risky", "--json", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(StampOf(path), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
  EXPECT_EQ(run.err,
            "zarvel-cli: " + path +
                ": 2 lifts of 2 are risky to remove; not converted (--risky=refuse)\n"
                "zarvel-cli: " +
                path +
                ": line 4: feed-across (the tool feeds across lower than the program had it); "
                "line 6 X: the tool at an unknown height (the program had it at Z2.)\n"
                "zarvel-cli: " +
                path +
                ": line 7: target-lost (the coordinates on the lift's line go with it: "
                "the tool never gets there); line 8: Y\n");
  EXPECT_NE(run.out.find("\"converted\":false"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("{\"line\":7,\"kind\":\"target-lost\",\"removed\":false}"),
            std::string::npos)
      << run.out;
}

TEST_F(CliCheckTest, RefuseRiskyConvertsAPlainProgramAsAPlainConversionDoes) {
  const std::string checked = Program("checked.nc", kPlain);
  const std::string plain = Program("plain.nc", kPlain);
  EXPECT_EQ(Run({"--check", "--refuse-risky", checked}).status, 0);
  const test::CliRun run = Run({"--refuse-risky", checked});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("risky"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("文件" + checked + "已转换"), std::string::npos) << run.out;
  EXPECT_EQ(Run({"--risky=remove", plain}).status, 0);
  EXPECT_EQ(test::ReadFile(checked), test::ReadFile(plain));
  EXPECT_EQ(test::ReadFile(checked), Crlf({"%", "G01X0.F300", "'2.", "Z-1.", "X5.", "M30"}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"checked.nc", "plain.nc"}));
}

// --risky=remove takes every lift and names the risky ones it took, by
// their lines as written (the tool-parameter line and each lift removed
// took a line with them); a program without risky lifts says nothing of
// them.
TEST_F(CliCheckTest, RiskyRemoveNamesTheRiskyLiftsItRemoved) {
  const std::string risky = Program("a.nc", kRisky);
  const std::string plain = Program("b.nc", kPlain);
  const test::CliRun run = Run({"--risky=remove", risky});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  removed 2 risky lifts (--risky=remove):\n"
                         "    line 3: feed-across (the tool feeds across lower than the program "
                         "had it); line 4 X: the tool at an unknown height (the program had "
                         "it at Z2.)\n    line 5: target-lost (the coordinates on the lift's "
                         "line go with it: the tool never gets there); line 5: Y\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("kept"), std::string::npos) << run.out;
  const test::CliRun none = Run({"--risky=remove", plain});
  EXPECT_EQ(none.out.find("risky"), std::string::npos) << none.out;
}

TEST_F(CliCheckTest, RefuseRiskyGoesOnWithTheNextProgram) {
  const std::string risky = Program("a.nc", kRisky);
  const std::string plain = Program("b.nc", kPlain);
  const Stamp before = StampOf(risky);
  // The refused program comes first, so a converted second one proves that the run went on. The
  // exit status still has to be 1: a later success does not cover an earlier refusal.
  const test::CliRun run = Run({"--refuse-risky", risky, plain});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(StampOf(risky), before);
  EXPECT_NE(test::ReadFile(plain), kPlain);
  EXPECT_EQ(run.err.find(plain), std::string::npos) << run.err;
}

// The check vouches for the version it read, and no other is converted.
TEST_F(CliCheckTest, RefuseRiskyConvertsNothingThatChangedWhileChecked) {
  const std::string path = Program("part.nc", kPlain);
  // Acts as another program that writes between the check and the conversion. What was read first
  // is kPlain, which passes the check; the lift added afterwards was never checked. The lambda
  // holds path by reference, which is fine because path outlives the run.
  m_fs.faults.afterFirstRead = [&path](const std::string&) {
    test::WriteFile(path, kPlain + Crlf({"G00Z50.", "Z2.", "X9."}));
  };
  const test::CliRun run = Run({"--refuse-risky", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
  // The other writer's version has to survive complete, neither converted nor put back to the
  // bytes that were checked.
  EXPECT_EQ(test::ReadFile(path), kPlain + Crlf({"G00Z50.", "Z2.", "X9."}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

// --check and --diff say what the chosen --risky would do, and write nothing.
TEST_F(CliCheckTest, CheckAndDiffShowWhatTheChosenWayWouldDo) {
  const std::string path = Program("part.nc", kRisky);
  const Stamp before = StampOf(path);
  // A script learns from the status that the conversion would be refused.
  const test::CliRun refuse = Run({"--check", "--risky=refuse", path});
  EXPECT_EQ(refuse.status, 1) << refuse.err;
  EXPECT_EQ(Run({"--dry-run", "--refuse-risky", path}).status, 1);
  EXPECT_NE(refuse.out.find("  would refuse: 2 risky lifts (--risky=refuse)\n"), std::string::npos)
      << refuse.out;
  const test::CliRun remove = Run({"--check", "--risky=remove", path});
  EXPECT_NE(remove.out.find("  would remove 2 risky lifts (--risky=remove):\n"
                            "    line 4: feed-across (the tool feeds across lower than the "
                            "program had it); line 6 X: the tool at an unknown height (the "
                            "program had it at Z2.)\n"
                            "    line 7: target-lost (the coordinates on the lift's line go with "
                            "it: the tool never gets there); line 8: Y\n"),
            std::string::npos)
      << remove.out;
  // Every lift of kRisky is risky: keeping them leaves only the tool line to go.
  const test::CliRun keep = Run({"--diff", path});
  EXPECT_EQ(keep.status, 0) << keep.err;
  EXPECT_EQ(keep.out.find("-G00Z50."), std::string::npos) << keep.out;
  EXPECT_NE(keep.out.find("-T0 (D6)"), std::string::npos) << keep.out;
  const test::CliRun all = Run({"--diff", "--risky=remove", path});
  EXPECT_NE(all.out.find("-G00Z50."), std::string::npos) << all.out;
  const test::CliRun refused = Run({"--diff", "--risky=refuse", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("line 4: feed-across"), std::string::npos) << refused.err;
  EXPECT_EQ(StampOf(path), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

TEST_F(CliCheckTest, ABadOrDoubleRiskyWayIsAUsageError) {
  const std::string path = Program("part.nc", kPlain);
  const Stamp before = StampOf(path);
  // The error names the arguments as they were given.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } kCases[] = {
      {{"--risky=maybe", path}, "--risky takes keep, remove or refuse, not 'maybe'"},
      {{"--risky", path}, "--risky needs a WAY: --risky=keep, remove or refuse"},
      {{"--risky=", path}, "--risky needs a WAY: --risky=keep, remove or refuse"},
      {{"--refuse-risky", "--risky=keep", path},
       "--refuse-risky cannot be combined with --risky=keep"},
      {{"--risky=keep", "--risky=remove", path},
       "--risky=keep cannot be combined with --risky=remove"},
      {{"--risky=keep", "--refuse-risky", path},
       "--risky=keep cannot be combined with --refuse-risky"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.says);
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "zarvel-cli: " + c.says);
  }
  // The same way twice is no conflict.
  EXPECT_EQ(Run({"--check", "--risky=refuse", "--refuse-risky", path}).status, 0);
  EXPECT_EQ(StampOf(path), before);
}

TEST_F(CliCheckTest, ANoLiftProgramThatSeemsToHaveSomeIsExplained) {
  // Each program has something close to a lift that is not taken as one, and `says` is the part of
  // the hint that tells them apart. The first is written with bare \n instead of Crlf. In the
  // last, the first G00Z goes to 100., so the later G00Z50. is not at the height looked for.
  const struct {
    const char* name;
    std::string program;
    const char* says;
  } cases[] = {
      {"LF alone", "G01X0.\nG00Z50.\nZ2.\nX1.\n", "the lines end in LF alone"},
      {"G0Z", Crlf({"G01X0.", "G0Z50.", "Z2.", "X1."}), "G0Z"},
      {"G00 Z", Crlf({"G01X0.", "G00 Z50.", "Z2.", "X1."}), "G00 Z with a blank"},
      {"first G00Z elsewhere", Crlf({"G00Z100.", "X0.", "G01Z-1.", "G00Z50.", "Z2.", "X1."}),
       "the first G00Z goes to 100. but the lifts go to 50."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Program("part.nc", c.program);
    const test::CliRun text = Run({"--dry-run", path});
    EXPECT_NE(text.out.find(std::string("  no lift found: ")), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(c.says), std::string::npos) << text.out;
    const test::CliRun json = Run({"--dry-run", "--json", path});
    EXPECT_NE(json.out.find("\"hint\":\"no lift found: "), std::string::npos) << json.out;
  }
  // A program without anything like a lift has no hint.
  const std::string none = Program("none.nc", Crlf({"G01X0.", "X1."}));
  // Run without --dry-run: the hint must be missing from the report of a real conversion as well.
  EXPECT_EQ(Run({"--json", none}).out.find("hint"), std::string::npos);
}

}  // namespace
}  // namespace zarvel
