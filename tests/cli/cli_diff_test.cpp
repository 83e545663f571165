// zarvel-cli --diff: the diff on standard output, the report on standard
// error, nothing written; its failures; and the diff applied by GNU patch.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "cli_run.h"
#include "diff_check.h"
#include "engine_model_check.h"
#include "faulty_file_system.h"
#include "nc_program_generator.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Cause;
using test::Crlf;
namespace injected = test::injected;

const std::string kProgram = test::TwoLiftProgram();
// Neither a lift nor a T0 line, so there is nothing to remove and its diff is empty.
const std::string kUnchanged = Crlf({"%", "X1.", "M30"});

// The bytes and the modification time of every file in a folder.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const std::string& folder) {
  // Keyed by name, so comparing two snapshots with == also shows a file that was added or has
  // gone, not just one that changed.
  std::map<std::string, std::pair<std::string, std::int64_t>> files;
  for (const std::string& name : test::ListDir(folder)) {
    // Zeroed so that a stat that fails gives time 0 and not an indeterminate value.
    struct stat st {};
    ::stat((folder + "/" + name).c_str(), &st);
    // Seconds and nanoseconds are joined in one number of nanoseconds: 1700000000 s becomes
    // 1.7e18, within the 9.2e18 that fits in 64 bits. The seconds are made 64 bits wide before the
    // multiplication, so it cannot overflow in a narrower time type.
    files[name] = {test::ReadFile(folder + "/" + name),
                   std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

class CliDiffTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& args) { return test::RunCliOn(m_fs, args); }
  std::string Program(const std::string& name, const std::string& bytes) {
    test::WriteFile(m_dir / name, bytes);
    return m_dir / name;
  }

  test::TempDir m_dir;
  // Kept for the whole test, so faults stay set from one Run to the next until they are reset.
  test::FaultyFileSystem m_fs;
};

TEST_F(CliDiffTest, DiffsOnStandardOutputReportsOnStandardErrorWritesNothing) {
  const std::string changed = Program("a.nc", kProgram);
  const std::string unchanged = Program("b.nc", kUnchanged);
  // Its only change is the T0 line that goes, which gives a short second diff, different from the
  // first.
  const std::string second = Program("c.nc", "T0 (D6)\r\nX1.\r\n");
  // A file that already has the working copy's name must be neither overwritten nor removed. It is
  // written before the snapshot so that the comparison covers it.
  test::WriteFile(m_dir / "a.nc.temp", "an earlier working copy");
  const auto before = Snapshot(m_dir.Path());
  const test::CliRun run = Run({"--diff", changed, unchanged, second});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Snapshot(m_dir.Path()), before);
  // Both diffs in FILE order, nothing for the program that stays as it is.
  const std::string first = test::DiffOf(kProgram);
  const std::string last = test::DiffOf("T0 (D6)\r\nX1.\r\n");
  // Cuts off the header lines, which hold the path and the time, and keeps the hunks from the
  // first @@ on.
  const auto body = [](const std::string& diff) { return diff.substr(diff.find("@@")); };
  // Position 0: nothing, not even a line of the report, may come before the first diff.
  ASSERT_EQ(run.out.find("--- " + changed + "\t"), 0u) << run.out;
  const std::size_t secondAt = run.out.find("--- " + second + "\t");
  ASSERT_NE(secondAt, std::string::npos) << run.out;
  // Both searches must end at the same place, so the first hunks printed are those of a.nc.
  EXPECT_EQ(run.out.find(body(first)), run.out.find("@@")) << run.out;
  // Runs from the second diff's first hunk to the end of the output, so it also proves that
  // nothing follows the last diff.
  EXPECT_EQ(run.out.substr(run.out.find("@@", secondAt)), body(last)) << run.out;
  EXPECT_EQ(run.out.find(unchanged), std::string::npos);
  // The report, as the conversion gives it but for the word of a conversion.
  EXPECT_NE(run.err.find(changed + "\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(unchanged + "\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("此文件没有抬刀!"), std::string::npos) << run.err;
  // The words mean "converted", which would be untrue here since nothing is written.
  EXPECT_EQ(run.err.find("已转换"), std::string::npos) << run.err;
}

TEST_F(CliDiffTest, KeepToolParamAndTheSizeLimitApplyToo) {
  const std::string path = Program("a.nc", "T0 (D6)\r\nX1.\r\n");
  // The T0 line is the only thing that would go, so keeping it leaves no difference: an empty
  // diff, and still a success.
  const test::CliRun kept = Run({"--diff", "--keep-tool-param", path});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, "");
  const std::string big = m_dir / "big.nc";
  // Sparse, so the file has the size that is refused while taking up hardly any disk space.
  test::MakeSparseFile(big, 196605000);
  const test::CliRun refused = Run({"--diff", big});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("文件过大无法打开!"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST_F(CliDiffTest, NotWithJsonOrKeepTemp) {
  const std::string path = Program("a.nc", kProgram);
  for (const char* other : {"--json", "--keep-temp"}) {
    const test::CliRun run = Run({"--diff", other, path});
    // A wrong combination is a usage error, status 2, found before any program is diffed: standard
    // output stays empty.
    EXPECT_EQ(run.status, 2) << other;
    EXPECT_NE(run.err.find("--diff"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(test::ListDir(m_dir.Path()), std::vector<std::string>{"a.nc"});
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_NE(Run({"--help"}).out.find("--diff"), std::string::npos);
}

// Each reading of the program can fail: the file and the cause, exit 1, and
// the next file is still diffed.
TEST_F(CliDiffTest, AReadingThatFailsNamesTheFileAndGoesOn) {
  const std::string path = Program("a.nc", kProgram);
  const std::string next = Program("b.nc", kProgram);
  struct Fault {
    const char* what;
    std::function<void(test::FaultyFileSystem::Faults&)> set;
    std::string cause;
  };
  // The two open faults differ in how many opens succeed before one fails, so the failure strikes
  // at the first open or only after the work has begun. The last entry has no injected error: the
  // file really changes between two readings, and the command has to notice.
  const std::vector<Fault> faults = {
      {"size", [&](auto& f) { f.failGetSize = path; }, Cause(injected::kSize)},
      {"first open", [&](auto& f) { f.opensBeforeFailure = 0; }, Cause(injected::kOpen)},
      {"a later open", [&](auto& f) { f.opensBeforeFailure = 3; }, Cause(injected::kOpen)},
      {"a read", [&](auto& f) { f.failReadAfter = 20; }, Cause(injected::kRead)},
      {"changed after the first reading",
       [&](auto& f) {
         // Writes to the path the hook is given, so the program just read grows by one byte.
         // kProgram is at namespace scope and needs no capture.
         f.afterFirstRead = [](const std::string& p) { test::WriteFile(p, kProgram + "X"); };
       },
       "changed by another program"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The fault that changes the program leaves an extra X in it, so the bytes are put back before
    // each pass.
    test::WriteFile(path, kProgram);
    // Must come before set: it clears the fault of the pass before, and done afterwards it would
    // clear the new one too.
    m_fs.faults = {};
    fault.set(m_fs.faults);
    // The read fault is not tied to a path and may strike the second program as well, so that
    // program's diff is expected only for the other faults.
    const bool onlyFirst = std::string(fault.what) != "a read";
    const test::CliRun run = Run({"--diff", path, next});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("zarvel-cli: " + path + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(fault.cause), std::string::npos) << run.err;
    if (onlyFirst) {
      EXPECT_NE(run.out.find("--- " + next + "\t"), std::string::npos) << run.out;
    }
  }
  EXPECT_EQ(test::ReadFile(next), kProgram);
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"a.nc", "b.nc"}));
}

// ---- The real zarvel-cli and GNU patch ----------------------------------------

struct Ran {
  // The exit status, or 128 plus the signal that ended the process; -1 until it is filled in.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` in `folder` with `input` on its standard input.
Ran RunIn(const std::string& folder, const std::vector<std::string>& argv,
          const std::string& input = "") {
  // A folder of its own, so that listings and snapshots of `folder` never include the input and
  // output files.
  test::TempDir logs;
  test::WriteFile(logs / "in", input);
  // Standard input, output and error are all files, not pipes: the parent can simply wait for the
  // child, with no pipe that could fill up and block both.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Done in the child alone, so the test process keeps its own working folder. The paths opened
    // below must be absolute, since they are resolved after this change. _exit skips the exit
    // handlers and buffered output that the child inherited from the test.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in = ::open((logs / "in").c_str(), O_RDONLY);
    const int out = ::open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // execvp wants an array of char pointers ended by a null pointer. They point into the strings
    // of argv, which stay alive until the program is replaced.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal end gives the exit status; a signal gives 128 plus its number, so SIGKILL, 9, shows
  // as 137. 127 means the program could not be started.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          test::ReadFile(logs / "out"), test::ReadFile(logs / "err")};
}

// Passed to RunIn, which starts it from other folders, so the build has to define ZARVEL_BIN_DIR
// as an absolute path.
constexpr const char* kCli = ZARVEL_BIN_DIR "/zarvel-cli";

// Every program under its name in `folder`.
void WriteAll(const std::string& folder, const std::map<std::string, std::string>& programs) {
  for (const auto& [name, bytes] : programs) test::WriteFile(folder + "/" + name, bytes);
}

std::map<std::string, std::string> ProgramsForPatch() {
  std::map<std::string, std::string> programs;
  const std::vector<std::string> seeds = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    // Counting from 100 keeps the numbers at three digits, so that the names sort in the order of
    // the seeds.
    programs["seed" + std::to_string(100 + i) + ".nc"] = seeds[i];
  }
  // A fixed seed gives the same programs in every run, so a failure can be repeated.
  test::Random random(0x9A7C4);
  for (int i = 0; i < 40; ++i) {
    // Odd numbers give soup and even ones CAM-like programs; the 1 + keeps the requested size from
    // being zero.
    programs["gen" + std::to_string(100 + i) + ".nc"] =
        i % 2 ? test::GcodeSoup(random, 1 + random.Below(3000))
              : test::CamLikeProgram(random, 1 + random.Below(300));
  }
  // Names that the diff's header lines must quote for patch to find them.
  programs["we\"ird \\name\tof \xC3\xA9.nc"] = kProgram;
  programs["\xB9\xA4\xBC\xFE.nc"] = kProgram;  // GBK
  return programs;
}

// What zarvel-cli --diff prints, applied by GNU patch to copies of the
// programs (every file at once, by the names in the diff), gives exactly
// what zarvel-cli writes converting other copies; --diff itself changes no
// byte, no time and adds no file.
TEST(CliDiffWithPatch, PatchedCopiesAreTheConvertedOnes) {
  const std::map<std::string, std::string> programs = ProgramsForPatch();
  std::vector<std::string> names;
  for (const auto& entry : programs) names.push_back(entry.first);
  for (const bool keepToolParam : {false, true}) {
    SCOPED_TRACE(keepToolParam ? "--keep-tool-param" : "tool parameter removed");
    test::TempDir original, patched, converted;
    WriteAll(original.Path(), programs);
    WriteAll(patched.Path(), programs);
    WriteAll(converted.Path(), programs);
    std::vector<std::string> options = {kCli};
    if (keepToolParam) options.push_back("--keep-tool-param");
    const auto before = Snapshot(original.Path());

    std::vector<std::string> diffArgs = options;
    diffArgs.push_back("--diff");
    diffArgs.insert(diffArgs.end(), names.begin(), names.end());
    const Ran diff = RunIn(original.Path(), diffArgs);
    ASSERT_EQ(diff.status, 0) << diff.err;
    EXPECT_EQ(Snapshot(original.Path()), before);

    const Ran patch = RunIn(patched.Path(), {"patch", "-p0", "--batch", "--quiet"}, diff.out);
    ASSERT_EQ(patch.status, 0) << patch.out << patch.err;
    // The diff shows the conversion also of a program that looks converted
    // already, which converting leaves as it is unless told --again.
    std::vector<std::string> convertArgs = options;
    convertArgs.push_back("--again");
    convertArgs.insert(convertArgs.end(), names.begin(), names.end());
    ASSERT_EQ(RunIn(converted.Path(), convertArgs).status, 0);

    EXPECT_EQ(test::ListDir(patched.Path()), names);
    for (const std::string& name : names) {
      EXPECT_EQ(test::ReadFile(patched / name), test::ReadFile(converted / name))
          << test::Printable(name) << ": " << test::Printable(programs.at(name));
    }
  }
}

// GNU diff gives the same text for a program and its conversion.
TEST(CliDiffWithPatch, TheSameTextAsGnuDiff) {
  test::TempDir dir;
  // The last line has no line end, so the marker that diff prints for this is compared as well.
  const std::string program = "%\r\nT0 (D6)\r\nG00Z50.\r\nX1.\r\nG00Z50.\r\nZ2.\r\nM30";
  test::WriteFile(dir / "a.nc", program);
  test::WriteFile(dir / "b.nc", program);
  // b.nc is converted in place while a.nc keeps the original bytes, giving GNU diff its two sides.
  ASSERT_EQ(RunIn(dir.Path(), {kCli, "b.nc"}).status, 0);
  const Ran ours = RunIn(dir.Path(), {kCli, "--diff", "a.nc"});
  const Ran gnu = RunIn(dir.Path(), {"diff", "-u", "a.nc", "b.nc"});
  // GNU diff ends with 1 when the files differ; 0 would mean the conversion changed nothing, 2
  // that diff itself failed.
  ASSERT_EQ(gnu.status, 1) << gnu.err;
  const auto body = [](const std::string& diff) { return diff.substr(diff.find("@@")); };
  // Only the hunks are compared, because the second header line names b.nc and its time in GNU
  // diff's output.
  EXPECT_EQ(body(ours.out), body(gnu.out));
  // The header: the name, a tab and the time, as diff writes it for a.nc.
  EXPECT_EQ(ours.out.substr(0, ours.out.find('\n')), gnu.out.substr(0, gnu.out.find('\n')));
}

TEST(CliDiffWithPatch, ADiffThatCannotBeWrittenFailsTheRun) {
  test::TempDir dir;
  test::WriteFile(dir / "a.nc", kProgram);
  // Forked here and not through RunIn, which sends standard output to an ordinary file.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Opening /dev/full succeeds but every write to it fails with ENOSPC, like a full disk, so the
    // error can show only when the diff is written out.
    const int full = ::open("/dev/full", O_WRONLY);
    const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(full, 1);
    ::dup2(err, 2);
    ::execl(kCli, kCli, "--diff", (dir / "a.nc").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(test::ReadFile(dir / "err").find("the diff could not be written"), std::string::npos)
      << test::ReadFile(dir / "err");
  EXPECT_EQ(test::ReadFile(dir / "a.nc"), kProgram);
}

}  // namespace
}  // namespace zarvel
