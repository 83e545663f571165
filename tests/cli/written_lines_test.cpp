// After a conversion zarvel-cli names the risky lifts by their lines in the
// program as written: checked against the bytes it wrote, in every form,
// read once or through the working copy, keeping or removing them.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"
#include "faulty_file_system.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

// Risky: line 8 (a feed across), line 12 (M05 before G00Z: a stop at
// depth), line 19 (a Y on its Z line). Plain: lines 4 and 15. The
// tool-parameter line goes too.
const std::string kProgram =
    Crlf({"%",    "T0 (D6)", "G01X0.F300", "G00Z50.",    "Z2.", "Z-1.", "X1.",     "G00Z50.",
          "Z2.",  "X5.",     "G01Z-1.",    "M05G00Z50.", "Z3.", "X6.",  "G00Z50.", "Z2.",
          "Z-1.", "X7.",     "N7G00Z50.",  "Z2.Y1.",     "X8.", "M30"});

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

struct Listed {
  std::uint32_t line;
  std::uint32_t written;  // 0: none given
  bool removed;
};

// The --json report's checks.
std::vector<Listed> ChecksOf(const std::string& json) {
  static const std::regex check(
      R"(\{"line":(\d+)(,"written_line":(\d+))?,"kind":"[a-z-]+","removed":(true|false)\})");
  std::vector<Listed> listed;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), check);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    listed.push_back({static_cast<std::uint32_t>(std::stoul(m[1])),
                      m[3].matched ? static_cast<std::uint32_t>(std::stoul(m[3])) : 0,
                      m[4] == "true"});
  }
  return listed;
}

struct Form {
  const char* option;
  char mark;  // what stands where a removed lift was; 0 for none
};

constexpr Form kForms[] = {{"--form=apostrophe", '\''},
                           {"--form=delete", 0},
                           {"--form=paren", '('},
                           {"--form=semicolon", ';'}};

class WrittenLinesTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  std::string Program() {
    const std::string path = m_dir / "part.nc";
    test::WriteFile(path, kProgram);
    std::remove((path + ".temp").c_str());
    return path;
  }

  test::TempDir m_dir;
  test::FaultyFileSystem m_fs;
};

TEST_F(WrittenLinesTest, EachRiskyLiftIsNamedByItsLineAsWritten) {
  const std::vector<std::string> in = LinesOf(kProgram);
  for (const Form& form : kForms) {
    for (const char* way : {"--risky=keep", "--risky=remove"}) {
      for (const bool keepTemp : {false, true}) {
        SCOPED_TRACE(std::string(form.option) + " " + way + (keepTemp ? " --keep-temp" : ""));
        const std::string path = Program();
        std::vector<std::string> args = {"--json", form.option, way, path};
        if (keepTemp) args.insert(args.begin(), "--keep-temp");
        const test::CliRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> out = LinesOf(test::ReadFile(path));
        const std::vector<Listed> checks = ChecksOf(run.out);
        ASSERT_EQ(checks.size(), 5u) << run.out;
        for (const Listed& check : checks) {
          SCOPED_TRACE("line " + std::to_string(check.line));
          const bool risky = check.line == 8 || check.line == 12 || check.line == 19;
          ASSERT_EQ(check.written != 0, risky) << run.out;
          if (!risky) continue;
          ASSERT_LE(check.written, out.size());
          const std::string& written = out[check.written - 1];
          const std::string& read = in[check.line - 1];
          const std::string before = read.substr(0, read.find("G00Z"));
          if (!check.removed) {
            EXPECT_EQ(written, read);  // its G00Z line, as it was
            EXPECT_EQ(out[check.written], in[check.line]);
          } else if (form.mark != 0) {
            EXPECT_EQ(written.substr(0, before.size() + 1), before + form.mark);
          } else {
            EXPECT_EQ(written, before.empty() ? in[check.line + 1] : before);
          }
        }
      }
    }
  }
}

// The text report names the lift and the line that decides by the program
// as written; a check, which writes nothing, by the program as read.
TEST_F(WrittenLinesTest, TheTextReportNamesTheLinesAsWritten) {
  std::string path = Program();
  test::CliRun run = Run({"--form=delete", path});
  EXPECT_EQ(run.status, 0) << run.err;
  // Written: the tool-parameter line and the plain lift at 4 (three lines
  // with the rest of its Z line) are gone.
  EXPECT_NE(run.out.find("    line 5: feed-across (the tool feeds across lower than the program "
                         "had it); line 7 X: the tool at Z-1. (the program had it at Z2.)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("    line 9: stop-at-depth"), std::string::npos) << run.out;
  EXPECT_EQ(LinesOf(test::ReadFile(path))[4], "G00Z50.");
  EXPECT_EQ(LinesOf(test::ReadFile(path))[8], "M05G00Z50.");

  path = Program();
  run = Run({"--check", "--form=delete", path});
  EXPECT_NE(run.out.find("    line 8: feed-across (the tool feeds across lower than the program "
                         "had it); line 10 X: "),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace zarvel
