// Two hundred programs of widely varied size through zarvel-cli, one after
// the other in this one process: each ends as the reference model says, and
// after each command no file descriptor more is open and no mapping of any
// program or working copy is left.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_main.h"
#include "nc_program_generator.h"
#include "reference_model.h"
#include "test_support.h"

namespace zarvel {
namespace {

namespace model = test::model;

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}

// The lines of /proc/self/maps that name a file under `folder`.
std::vector<std::string> MappingsUnder(const std::string& folder) {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> found;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(folder + "/") != std::string::npos) found.push_back(line);
  }
  return found;
}

struct Variant {
  std::vector<std::string> options;
  bool keepToolParam;
  bool keepTemp;
  bool dryRun;
};

const Variant kVariants[] = {
    {{}, false, false, false},
    {{"--keep-tool-param"}, true, false, false},
    {{"--keep-temp", "--json"}, false, true, false},
    {{"--dry-run", "--json"}, false, false, true},
};

std::string Program(test::Random& random, std::size_t i) {
  // Sizes from a few bytes to about a megabyte, mixed.
  static const std::size_t kLines[] = {5, 100, 2000, 20000, 70000};
  const std::size_t lines = random.Below(kLines[i % 5]);
  if (i % 7 == 3) return test::GcodeSoup(random, 1 + lines * 12);
  return test::CamLikeProgram(random, lines);
}

TEST(Stress, TwoHundredProgramsInOneProcessLeaveNothingOpen) {
  test::TempDir dir;
  test::Random random(314159);
  test::TempDir state;
  LocalFileSystem fs(state / "ledger");
  // The file system holds its ledger and the ledgers' folder open from the
  // first file it makes.
  const std::size_t descriptors = OpenDescriptors() + 2;
  for (std::size_t i = 0; i < 200; ++i) {
    const std::string program = Program(random, i);
    const std::string path = dir / ("program-" + std::to_string(i) + ".nc");
    const std::string tempPath = path + ".temp";
    const Variant& variant = kVariants[i % 4];
    test::WriteFile(path, program);
    SCOPED_TRACE("program " + std::to_string(i) + ", " + std::to_string(program.size()) + " bytes");

    // The model converts also a program that looks converted already (a
    // soup may begin a line with an apostrophe).
    std::vector<std::string> args = variant.options;
    args.push_back("--again");
    args.push_back(path);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli::RunCli(fs, args, out, err), 0) << err.str();

    // The default conversion keeps the lifts the check calls risky.
    const model::Analysis analysis = model::Analyse(program);
    const model::Conversion conversion = model::Convert(program, analysis, !variant.keepToolParam,
                                                        path, test::RiskyLiftsOf(program));
    const std::string expected = variant.dryRun ? program : conversion.program;
    EXPECT_TRUE(test::ReadFile(path) == expected) << "the program differs from the model's";
    if (variant.keepTemp) {
      EXPECT_TRUE(test::ReadFile(tempPath) == conversion.workingCopy);
      ::unlink(tempPath.c_str());
    }
    EXPECT_EQ(test::ListDir(dir.Path()),
              std::vector<std::string>{"program-" + std::to_string(i) + ".nc"});
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(MappingsUnder(dir.Path()), std::vector<std::string>{});
    ::unlink(path.c_str());
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zarvel
