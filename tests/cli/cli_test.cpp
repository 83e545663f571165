/*
 * Runs whole commands in this process: a test puts programs into a temporary folder, hands the
 * arguments to Run, and judges the exit status, the printed text and the files left behind. Status
 * 0 also covers a program with nothing to convert, 1 means a file failed, and 2 means the command
 * line was refused. Comparing the folder's full listing is what catches a working copy or partial
 * file that should have gone. gtest builds the fixture anew for each test, so files and injected
 * faults do not carry over.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "mapped_file.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

class CliTest : public ::testing::Test {
 protected:
  // The command runs on m_fs, so a fault must be set in m_fs.faults before the call to take part
  // in it.
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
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
  EXPECT_EQ(Listing(), std::vector<std::string>{"part.nc"});
}

TEST_F(CliTest, JsonReportsTheAnalysisOneLinePerFile) {
  const std::string gbk = "T0 (\xC6\xBD\xB5\xD7\xB5\xB6)";  // 平底刀 in GBK
  const std::string a = Program("a.nc", Crlf({gbk, "G00Z5.", "Z1.", "X0.", "G00Z5.", "Z1."}));
  const std::string b = Program("b.nc", Crlf({"X1."}));
  test::CliRun run = Run({"--json", a, b});
  EXPECT_EQ(run.status, 0);
  // Compares the whole output, so key order and the line end after each file are fixed too. The
  // GBK bytes of the tool line must come out as UTF-8, and b.nc, with nothing to convert, has
  // messages yet a null error.
  EXPECT_EQ(run.out,
            "{\"file\":\"" + a +
                "\",\"tool_param\":\"T0 (平底刀)\",\"safe_height\":\"5.\",\"lift_count\":2,"
                "\"lift_lines\":[2,5],\"checks\":[{\"line\":2,\"kind\":\"rapid-at-depth\","
                "\"removed\":false},{\"line\":5,\"kind\":\"plain\",\"removed\":true}],"
                "\"converted\":true,\"messages\":[\"文件" +
                a + "已转换，保留了 1 处有风险的抬刀\"],\"error\":null}\n" + "{\"file\":\"" + b +
                "\",\"tool_param\":\"\",\"safe_height\":\"\",\"lift_count\":0,\"lift_lines\":[],"
                "\"checks\":[],\"converted\":false,\"messages\":[\"此文件没有抬刀!\","
                "\"此文件没有刀具参数!\"],"
                "\"error\":null}\n");
  EXPECT_EQ(test::ReadFile(b), Crlf({"X1."}));
}

TEST_F(CliTest, DryRunChangesNoFileAndLeavesNoWorkingCopy) {
  const std::string path = Program("part.nc", kProgram);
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
  // Marks overwrite bytes in place, so the working copy keeps the program's length. The 0xFF bytes
  // drop out when the program is written, where G00Z50. and Z2. have become '2. alone.
  EXPECT_EQ(marked.size(), kProgram.size());
  EXPECT_NE(marked.find("'\xFF\xFF"), std::string::npos);
}

struct BadInput {
  const char* name;
  std::string message;  // the message the report must hold
};

TEST_F(CliTest, BadInputFailsClearlyAndLosesNothing) {
  const std::string empty = Program("empty.nc", "");
  const std::string atGate = m_dir / "big.nc";
  test::MakeSparseFile(atGate, 196605000ull);
  const std::string folder = m_dir / "folder.nc";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // An empty file and one of exactly 196605000 bytes get the same refusal; the other two carry the
  // system's own text. The failure must appear in the JSON on out and, with the path, on err.
  const std::pair<std::string, BadInput> cases[] = {
      {empty, {"empty", "文件过大无法打开!"}},
      {atGate, {"at the size gate", "文件过大无法打开!"}},
      {m_dir / "missing.nc", {"missing", "No such file or directory"}},
      {folder, {"a folder", "Is a directory"}},
  };
  for (const auto& [path, bad] : cases) {
    SCOPED_TRACE(bad.name);
    test::CliRun run = Run({path, "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(bad.message), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ReadFile(empty), "");
}

TEST_F(CliTest, FileJustUnderTheGatePasses) {
  const std::string path = m_dir / "big.nc";
  // One byte less, 196604999, passes: the limit itself is already refused. The dry run gives the
  // analysis without a conversion.
  test::MakeSparseFile(path, 196605000ull - 1);
  test::CliRun run = Run({"--dry-run", "--json", path});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\"error\":null"), std::string::npos);
}

TEST_F(CliTest, OddProgramsAreHandled) {
  const std::string longHeight(254, '7');
  // With bare LF the tool line goes but the lift stays. In the second case the explicit length 19
  // carries the bytes past the zero, where a C string would end: the zero survives, the lift
  // shrinks to its apostrophe, and the program's own 0xFF is dropped like a mark.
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
  EXPECT_EQ(test::ListDir(sub), std::vector<std::string>{"零件 1.nc"});
}

TEST_F(CliTest, FailedOutputWriteLeavesTheProgramAndGoesOn) {
  const std::string first = Program("first.nc", kProgram);
  const std::string second = Program("second.nc", kProgram);
  // Lets the output begin and then fail, the case where writing straight over the program would
  // lose it.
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
  // This test creates no x.nc, and a missing file gives status 1, so the 2 comes from the
  // arguments.
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"--bogus", "x.nc"}).status, 2);
  EXPECT_EQ(Run({"--backup=../old/", "x.nc"}).status, 2);  // a backup goes beside its program
  // Names zarvel-cli writes itself are never a backup's.
  for (const char* suffix : {".temp", ".zarvel-Ab12Cd", ".zarvel-", ".temp.zarvel-x"}) {
    const std::string option = std::string("--backup=") + suffix;
    // Refused with and without --keep-temp: the names stay reserved even when no working copy is
    // to be kept.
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
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "zarvel-cli (Zarvel) 2.0.0.1");
  // After "--" everything is a file, also a name that starts with a dash.
  const std::string dashed = Program("-odd.nc", kProgram);
  EXPECT_EQ(Run({"--", dashed}).status, 0);
}

// --backup takes a suffix only after "=": the next argument stays a file.
TEST_F(CliTest, BackupNamesTheKeptOriginal) {
  const std::string path = Program("part.nc", kProgram);
  test::CliRun run = Run({"--backup", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  backup: " + path + ".bak\n"), std::string::npos) << run.out;
  // Puts the original back; otherwise .orig would receive the converted program and the last check
  // would fail.
  test::WriteFile(path, kProgram);
  run = Run({"--json", "--backup=.orig", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"backup\":\"" + path + ".orig\""), std::string::npos) << run.out;
  EXPECT_EQ(test::ReadFile(path + ".bak"), kProgram);
  EXPECT_EQ(test::ReadFile(path + ".orig"), kProgram);
}

}  // namespace
}  // namespace zarvel
