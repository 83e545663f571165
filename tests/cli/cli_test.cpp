/*
 * Runs zarvel-cli on files in a temporary folder and checks what a user would see: the exit
 * status, both output streams, the bytes left in each file and the folder's listing. A test writes
 * its programs, runs the command through the fixture's file system, where a write fault can be set
 * first, and then reads the files back. Status 0 means the run went well, even with nothing to
 * convert, 1 that a program failed, and 2 that the command line was refused. Comparing the whole
 * listing is what catches a forgotten working copy.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "mapped_file.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// The input and expected output most tests share. The dry run below expects a lift_count of 1 for
// it, so a change to the shared program must keep that count true.
const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

// googletest builds a new fixture for each test, so files, and a fault set on m_fs, do not carry
// over to the next one.
class CliTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  // Writes over a file of the same name, which lets the table tests reuse one path, and returns
  // the full path to pass to Run.
  std::string Program(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(CliTest, ConvertsInPlaceAndDeletesTheWorkingCopy) {
  const std::string path = Program("part.nc", kProgram);
  test::CliRun run = Run({path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(path), kConverted);
  EXPECT_NE(run.out.find("文件" + path + "已转换"), std::string::npos) << run.out;
  // The exact listing matters here: the right bytes in part.nc would not show that the working
  // copy had gone.
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

TEST_F(CliTest, JsonReportsTheAnalysisOneLinePerFile) {
  // The input holds the tool name in GBK bytes, while the report is expected to give it in UTF-8,
  // so this also checks the decoding.
  const std::string gbk = "T0 (\xC6\xBD\xB5\xD7\xB5\xB6)";  // 平底刀 in GBK
  const std::string a = Program("a.nc", Crlf({gbk, "G00Z5.", "Z1.", "X0.", "G00Z5.", "Z1."}));
  const std::string b = Program("b.nc", Crlf({"X1."}));
  test::CliRun run = Run({"--json", a, b});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.out,
      "{\"file\":\"" + a +
          "\",\"tool_param\":\"T0 (平底刀)\",\"safe_height\":\"5.\",\"lift_count\":2,"
          "\"lift_lines\":[2,5],\"looks_converted\":false,\"checks\":[{\"line\":2,\"written_line\":"
          "1,\"kind\":\"rapid-"
          "at-depth\","
          "\"removed\":false},{\"line\":5,\"kind\":\"plain\",\"removed\":true}],"
          // 4 mm up and down, each too short for the rapid rate: 2 sqrt(4 / 1000) s
          "\"saving\":{\"estimate\":true,\"lifts_removed\":1,\"z_travel_mm\":8.0,\"seconds\":0.253,"
          "\"machine\":{\"file\":null,\"name\":\"\",\"rapid_z\":6000.0,\"rapid_xy\":10000.0,"
          "\"acceleration\":1000.0}},"
          "\"converted\":true,\"messages\":[\"文件" +
          a + "已转换，保留了 1 处有风险的抬刀\"],\"error\":null}\n" + "{\"file\":\"" + b +
          "\",\"tool_param\":\"\",\"safe_height\":\"\",\"lift_count\":0,\"lift_lines\":[],\"looks_"
          "converted\":false,"
          "\"checks\":[],\"saving\":{\"estimate\":true,\"lifts_removed\":0,\"z_travel_mm\":0.0,"
          "\"seconds\":0.0,"
          "\"machine\":{\"file\":null,\"name\":\"\",\"rapid_z\":6000.0,\"rapid_xy\":10000.0,"
          "\"acceleration\":1000.0}},"
          "\"converted\":false,\"messages\":[\"此文件没有抬刀!\","
          "\"此文件没有刀具参数!\"],"
          "\"error\":null}\n"
          // and the two together
          "{\"batch\":{\"programs\":2,\"lifts_removed\":1,\"z_travel_mm\":8.0,\"seconds\":0.253,"
          "\"estimate\":true,\"machine_file\":null}}\n");
  // With neither a lift nor a tool line there is nothing to take out, so the file keeps its bytes
  // while the run still ends with 0 and a null error.
  EXPECT_EQ(test::ReadFile(b), Crlf({"X1."}));
}

TEST_F(CliTest, DryRunChangesNoFileAndLeavesNoWorkingCopy) {
  const std::string path = Program("part.nc", kProgram);
  // Sits at the very name --keep-temp uses for its working copy, so a dry run that made or cleaned
  // up a copy there would destroy it and be noticed.
  test::WriteFile(path + ".temp", "an earlier working copy");
  test::CliRun run = Run({"--dry-run", "--json", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"lift_count\":1"), std::string::npos) << run.out;
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(test::ReadFile(path + ".temp"), "an earlier working copy");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"part.nc", "part.nc.temp"}));
}

TEST_F(CliTest, KeepOptionsLeaveToolLineAndWorkingCopy) {
  const std::string path = Program("part.nc", kProgram);
  EXPECT_EQ(Run({"--keep-tool-param", "--keep-temp", path}).status, 0);
  EXPECT_EQ(test::ReadFile(path),
            Crlf({"%", "T0 (D6)", "G00Z50.", "X1.", "Z2.", "'2.", "G01X5.", "M30"}));
  // The working copy holds the marks: an apostrophe and 0xFF bytes.
  const std::string marked = test::ReadFile(path + ".temp");
  // Marking overwrites bytes in place, so the copy keeps the program's length. The 0xFF bytes are
  // left out only when the result is written: "G00Z50.", CR LF and the next "Z" become one
  // apostrophe and nine 0xFF, and with the "2." that follows the output reads '2.
  EXPECT_EQ(marked.size(), kProgram.size());
  EXPECT_NE(marked.find("'\xFF\xFF"), std::string::npos);
}

struct BadInput {
  const char* name;
  std::string message;  // the message the report must hold
};

TEST_F(CliTest, BadInputFailsClearlyAndLosesNothing) {
  const std::string atGate = m_dir / "big.nc";
  // Exactly the limit, which is already too big since a size must be below it. The file is sparse,
  // so it has this length without taking up the disk space.
  test::MakeSparseFile(atGate, 196605000ull);
  const std::string folder = m_dir / "folder.nc";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::pair<std::string, BadInput> cases[] = {
      {atGate,
       {"at the size gate",
        "196605000 bytes, not below the limit of 196,605,000 bytes; "
        "--no-size-limit (without --keep-temp) converts it"}},
      {m_dir / "missing.nc", {"missing", "No such file or directory"}},
      {folder, {"a folder", "Is a directory"}},
  };
  for (const auto& [path, bad] : cases) {
    SCOPED_TRACE(bad.name);
    // The option comes after the file here, so this also checks that options are taken in either
    // place.
    test::CliRun run = Run({path, "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(bad.message), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    // The error a script reads names the file too.
    EXPECT_NE(run.out.find("\"error\":\"" + path + ": "), std::string::npos) << run.out;
  }
}

// An empty file has nothing to convert: said so, no failure, nothing
// written, whichever way it is read.
TEST_F(CliTest, AnEmptyFileIsNothingToConvert) {
  const std::string empty = Program("empty.nc", "");
  // The first element is spelled out because it gives the braced list its element type; the bare
  // braces after it could not be deduced on their own.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--check"}, {"--keep-temp"}, {"--diff"}}) {
    std::vector<std::string> args = options;
    args.push_back(empty);
    const test::CliRun run = Run(args);
    // With --diff the report is looked for on standard error, not on standard output.
    const std::string report = options == std::vector<std::string>{"--diff"} ? run.err : run.out;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(report.find("\n  the file is empty: nothing to convert\n"), std::string::npos)
        << report;
    // The text means "file too large": an empty file must not be reported as one over the size
    // limit.
    EXPECT_EQ(report.find("文件过大"), std::string::npos) << report;
    EXPECT_EQ(test::ReadFile(empty), "");
    // Holds for --keep-temp as well: with nothing to convert, no working copy is made to keep.
    EXPECT_EQ(Listing(), std::vector<std::string>{"empty.nc"});
  }
  const test::CliRun json = Run({"--json", empty});
  EXPECT_NE(json.out.find("\"hint\":\"the file is empty: nothing to convert\""), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"error\":null"), std::string::npos) << json.out;
}

TEST_F(CliTest, FileJustUnderTheGatePasses) {
  const std::string path = m_dir / "big.nc";
  // One byte under the limit, the other side of the boundary tested above. The sparse file reads
  // as zero bytes, and --dry-run keeps the run from writing it out again.
  test::MakeSparseFile(path, 196605000ull - 1);
  test::CliRun run = Run({"--dry-run", "--json", path});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\"error\":null"), std::string::npos);
}

TEST_F(CliTest, OddProgramsAreHandled) {
  const std::string longHeight(254, '7');
  // Without CR LF the G00Z50. and Z2. pair is not taken as a lift, though the tool line still
  // goes. The 19 bytes are the tool line (8), a zero byte that stays, "G00Z1.", CR LF and "Z" (9)
  // that become the apostrophe, and a 0xFF that is dropped just as the marks are. The explicit
  // lengths keep the strings from ending at the zero byte. A height of 254 digits is one over 253,
  // so that program comes back unchanged.
  const struct {
    const char* name;
    std::string program;
    std::string expected;
  } cases[] = {
      {"no CR LF anywhere", "T0 (D6)\nG00Z50.\nZ2.\n", "G00Z50.\nZ2.\n"},
      {"zero and 0xFF bytes", std::string("T0 (a)\r\n\0G00Z1.\r\nZ\xFF", 19),
       std::string("\0'", 2)},
      {"safe height over 253 bytes", Crlf({"G00Z" + longHeight, "Z1."}),
       Crlf({"G00Z" + longHeight, "Z1."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Program("odd.nc", c.program);
    // --risky=remove takes risky lifts too, so a lift that survives in these cases was not
    // recognised as one, rather than kept for its risk.
    test::CliRun run = Run({"--risky=remove", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFile(path), c.expected);
  }
}

TEST_F(CliTest, PathsWithSpacesAndChineseCharacters) {
  const std::string sub = m_dir / "加工 程序";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  const std::string path = sub + "/零件 1.nc";
  test::WriteFile(path, kProgram);
  test::CliRun run = Run({path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(path), kConverted);
  // Lists the subfolder, since a leftover working copy would lie beside the program and not in
  // m_dir itself.
  EXPECT_EQ(test::ListDir(sub), std::vector<std::string>{"零件 1.nc"});
}

TEST_F(CliTest, FailedOutputWriteLeavesTheProgramAndGoesOn) {
  const std::string first = Program("first.nc", kProgram);
  const std::string second = Program("second.nc", kProgram);
  // Set once before a run over two programs; neither gets converted, so both must keep their
  // original bytes.
  m_fs.faults.failOutputWriteAfter = 10;
  test::CliRun run = Run({first, second});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(first + ": No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(test::ReadFile(first), kProgram);
  EXPECT_EQ(test::ReadFile(second), kProgram);
  // Neither a working copy nor a partly written file is left.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"first.nc", "second.nc"}));
}

TEST_F(CliTest, UsageErrorsHelpAndVersion) {
  // No x.nc is created for these runs. A missing file would give 1, so a 2 shows that the command
  // line was refused before any program was opened.
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"--bogus", "x.nc"}).status, 2);
  EXPECT_EQ(Run({"--backup=../old/", "x.nc"}).status, 2);  // a backup goes beside its program
  // Names zarvel-cli writes itself are never a backup's.
  for (const char* suffix : {".temp", ".zarvel-Ab12Cd", ".zarvel-", ".temp.zarvel-x"}) {
    const std::string option = std::string("--backup=") + suffix;
    EXPECT_EQ(Run({"--keep-temp", option, "x.nc"}).status, 2) << suffix;
    EXPECT_EQ(Run({option, "x.nc"}).status, 2) << suffix;
  }
  // What --help says is "not with" is refused.
  EXPECT_EQ(Run({"--keep-temp", "--no-size-limit", "x.nc"}).status, 2);
  test::CliRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
  test::CliRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // Compares just the first line, so text below it may change freely, but a new version number has
  // to be entered here.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "zarvel-cli (Zarvel) 2.0.0.1");
  // After "--" everything is a file, also a name that starts with a dash.
  const std::string dashed = Program("-odd.nc", kProgram);
  EXPECT_EQ(Run({"--", dashed}).status, 0);
}

// Long options shorten to any start that is one option's alone; -h and -V
// are --help and --version; "-" is refused before "--", a name after it.
TEST_F(CliTest, OptionsAsGnuProgramsTakeThem) {
  const std::string path = Program("part.nc", kProgram);
  // A start counts when it fits one option: --dry fits only --dry-run, while --d also fits --diff
  // and is refused with both named. It works only by shortening, so --checks, longer than --check,
  // is unknown.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // the first line on standard error
  } kCases[] = {
      {{"--dry", path}, 0, ""},
      {{"--che", "--js", path}, 0, ""},
      {{"--refuse", "--check", path}, 0, ""},
      {{"--risky=remove", "--no", "--check", path}, 0, ""},
      {{"--d", path},
       2,
       "zarvel-cli: option '--d' is ambiguous; possibilities: '--diff' '--dry-run'"},
      {{"--ke", path},
       2,
       "zarvel-cli: option '--ke' is ambiguous; possibilities: '--keep-tool-param' '--keep-temp'"},
      {{"--checks", path}, 2, "zarvel-cli: unrecognised option '--checks'"},
      {{"--dry-run=yes", path}, 2, "zarvel-cli: option '--dry-run' takes no value"},
      {{"-x", path}, 2, "zarvel-cli: unrecognised option '-x'"},
      {{"-"},
       2,
       "zarvel-cli: '-' (standard input or output) is not taken: programs are rewritten in place; "
       "name the FILE (./- for a file called -)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const test::CliRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // When there is no newline, find gives npos and substr takes the whole text, so the empty
    // expectation of the good runs means that standard error holds nothing.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
  }
  EXPECT_EQ(test::ReadFile(path), kProgram);  // each of them only looked
  EXPECT_EQ(Run({"--b", path}).status, 0);    // --backup
  EXPECT_EQ(test::ReadFile(path + ".bak"), kProgram);
  EXPECT_EQ(Run({"-h"}).out, Run({"--help"}).out);
  EXPECT_EQ(Run({"--he"}).out, Run({"--help"}).out);
  EXPECT_EQ(Run({"-V"}).out, Run({"--version"}).out);
  EXPECT_NE(Run({"--help"}).out.find("\n  --                  "), std::string::npos);
  const std::string dash = Program("-", kProgram);
  // A bare "-" can only name the file from inside its folder, so the test changes directory. That
  // holds for the whole process, so the old directory is saved first and restored before the
  // status is checked.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
  const int dashStatus = Run({"--", "-"}).status;
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(dashStatus, 0);
  EXPECT_EQ(test::ReadFile(dash), kConverted);
}

// Every option --help names is one the command line takes, whole and by
// its shortest unambiguous start.
TEST_F(CliTest, EveryOptionOfTheHelpIsTaken) {
  std::istringstream help(Run({"--help"}).out);
  std::vector<std::string> names;
  for (std::string line; std::getline(help, line);) {
    // Takes the option's name from a help line: from the first "--" up to "[", "=" or a space, so
    // "--backup[=" gives "--backup". If none of these follows, the count is huge and substr stops
    // at the end of the line.
    const std::size_t start = line.find("--");
    if (line.rfind("  -", 0) != 0 || start == std::string::npos) continue;
    const std::string name = line.substr(start, line.find_first_of("[= ", start) - start);
    // The bare "--" ends the options and is none itself; as a start it would fit every long
    // option.
    if (name != "--") names.push_back(name);
  }
  // If the help's layout changed and the parsing above found nothing, the loop below would pass
  // without checking anything; this makes it fail instead.
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The status is not checked, as x.nc is missing and some options may need a value; only the
    // complaint about an unknown option counts.
    EXPECT_EQ(Run({name, "x.nc"}).err.find("unrecognised option"), std::string::npos);
    // The shortest start that no other named option shares.
    std::size_t length = 3;
    // Tells whether another listed name begins with the same n characters. Next to --diff,
    // --dry-run shares 3 ("--d") but not 4, so "--dr" is tried; next to --keep-tool-param,
    // --keep-temp needs 9.
    const auto shared = [&names, &name](std::size_t n) {
      for (const std::string& other : names) {
        if (other != name && other.compare(0, n, name, 0, n) == 0) return true;
      }
      return false;
    };
    while (length < name.size() && shared(length)) ++length;
    // If a name is itself the start of a longer one, the loop stops at its full length, and the
    // whole name must then be taken without being called ambiguous.
    const std::string start = name.substr(0, length);
    const test::CliRun run = Run({start, "x.nc"});
    EXPECT_EQ(run.err.find("unrecognised option"), std::string::npos) << start;
    EXPECT_EQ(run.err.find("ambiguous"), std::string::npos) << start;
  }
}

// --backup takes a suffix only after "=": the next argument stays a file.
TEST_F(CliTest, BackupNamesTheKeptOriginal) {
  const std::string path = Program("part.nc", kProgram);
  test::CliRun run = Run({"--backup", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  backup: " + path + ".bak\n"), std::string::npos) << run.out;
  // Puts the unconverted program back, as the first run rewrote it; otherwise the second backup
  // would hold converted bytes and the last check would fail.
  test::WriteFile(path, kProgram);
  run = Run({"--json", "--backup=.orig", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"backup\":\"" + path + ".orig\""), std::string::npos) << run.out;
  // Read after the second run, so it also shows that a backup with another suffix leaves the
  // earlier one alone.
  EXPECT_EQ(test::ReadFile(path + ".bak"), kProgram);
  EXPECT_EQ(test::ReadFile(path + ".orig"), kProgram);
}

}  // namespace
}  // namespace zarvel
