// zarvel-cli as a process: what limits, signals and broken output streams
// do to it, and how it names files whose names are not UTF-8.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

const std::string kProgram =
    Crlf({"%", "T0 (D6)", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "M30"});
const std::string kConverted = Crlf({"%", "G00Z50.", "X1.", "Z2.", "'2.", "M30"});

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// How the child's standard output is set up.
enum class Stdout { kFile, kFull, kClosed };

class CliProcessTest : public ::testing::Test {
 protected:
  pid_t Start(const std::vector<std::string>& args, Stdout stdoutTo,
              const std::function<void()>& inChild = {}) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (inChild) inChild();
    const int err = ::open((m_logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    if (stdoutTo == Stdout::kClosed) {
      ::close(1);
    } else {
      const std::string out = stdoutTo == Stdout::kFull ? "/dev/full" : m_logs / "out";
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
    }
    std::vector<char*> argv{const_cast<char*>(kCli)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(kCli, argv.data());
    ::_exit(127);
  }

  Outcome Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = test::ReadFile(m_logs / "err");
    if (test::Exists(m_logs / "out")) outcome.out = test::ReadFile(m_logs / "out");
    return outcome;
  }

  Outcome Run(const std::vector<std::string>& args, Stdout stdoutTo = Stdout::kFile,
              const std::function<void()>& inChild = {}) {
    return Wait(Start(args, stdoutTo, inChild));
  }

  std::string Program(const std::string& name, const std::string& bytes = kProgram) {
    test::WriteFile(m_dir / name, bytes);
    return m_dir / name;
  }

  static constexpr const char* kCli = ZARVEL_BIN_DIR "/zarvel-cli";
  test::TempDir m_dir;
  test::TempDir m_logs;
};

// A file-size limit makes the kernel refuse the write; zarvel-cli reports it
// like a full disk instead of being killed by SIGXFSZ.
TEST_F(CliProcessTest, AFileSizeLimitIsAnOrdinaryWriteError) {
  std::string big;
  while (big.size() < 4096) big += kProgram;
  const std::string path = Program("p.nc", big);
  const Outcome run = Run({path}, Stdout::kFile, [] {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(path + ": " + std::strerror(EFBIG)), std::string::npos) << run.err;
  EXPECT_EQ(test::ReadFile(path), big);
  EXPECT_EQ(test::ListDir(m_dir.Path()), std::vector<std::string>{"p.nc"});
}

// Every conversion checks its lifts as it reads (--risky=remove too, to say
// which risky lifts it took): a program refused before it was written
// (read-only), or whose write stopped part way (a file size limit), is left
// as it was, and the report shows the analysis only of a program read whole.
TEST_F(CliProcessTest, AReportShowsOnlyAnAnalysisOfTheWholeProgram) {
  const std::string path = Program("p.nc");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const Outcome text = Run({"--risky=remove", path});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("抬刀次数: 1"), std::string::npos) << text.out;
  const Outcome checked = Run({"--json", path});
  EXPECT_NE(checked.out.find("\"lift_count\":1"), std::string::npos) << checked.out;
  EXPECT_EQ(test::ReadFile(path), kProgram);

  std::string big;
  while (big.size() < 4096) big += kProgram;
  const std::string cut = Program("cut.nc", big);
  const Outcome limited = Run({"--risky=remove", cut}, Stdout::kFile, [] {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(limited.status, 1);
  const std::size_t lifts = big.size() / kProgram.size();  // one a copy
  EXPECT_NE(limited.out.find("抬刀次数: " + std::to_string(lifts)), std::string::npos)
      << limited.out;
  EXPECT_EQ(test::ReadFile(cut), big);
}

TEST_F(CliProcessTest, AReportThatCannotBeWrittenFailsTheRun) {
  for (const Stdout target : {Stdout::kFull, Stdout::kClosed}) {
    SCOPED_TRACE(target == Stdout::kFull ? "/dev/full" : "closed");
    const std::string path = Program("p.nc");
    const Outcome run = Run({"--json", path}, target);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the report could not be written"), std::string::npos) << run.err;
  }
}

// A GBK name is shown byte for byte where it is not UTF-8, and the Chinese
// words around it stay whole.
TEST_F(CliProcessTest, NamesThatAreNotUtf8AreEscapedNotDecoded) {
  const std::string gbkName = "\xB9\xA4\xBC\xFE.nc";  // 工件 in GBK
  const std::string path = Program(gbkName);
  const std::string shown = m_dir.Path() + "/\\xB9\\xA4\\xBC\\xFE.nc";
  const Outcome converted = Run({path});
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_NE(converted.out.find("文件" + shown + "已转换"), std::string::npos) << converted.out;
  const Outcome json = Run({"--json", "--dry-run", path});
  EXPECT_NE(json.out.find("\"file\":\"" + m_dir.Path() + "/\\\\xB9\\\\xA4\\\\xBC\\\\xFE.nc\""),
            std::string::npos)
      << json.out;
  const Outcome missing = Run({m_dir / ("\xFF" + gbkName)});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(m_dir.Path() + "/\\xFF\\xB9\\xA4\\xBC\\xFE.nc: "), std::string::npos)
      << missing.err;
}

// Stopped in the middle of a conversion, zarvel-cli removes what it was
// making and its ledger, and ends with 128 + the signal; the program is
// either as it was or converted, never anything in between.
TEST_F(CliProcessTest, StoppedBySignalsItLeavesNothingBehind) {
  std::string big;
  for (int i = 0; i < 400000; ++i) big += i % 5 ? "G01X1.Y2.F300\r\n" : "G00Z50.\r\nZ2.\r\n";
  const std::string converted = [&] {
    const std::string path = Program("reference.nc", big);
    EXPECT_EQ(Run({path}).status, 0);
    std::string bytes = test::ReadFile(path);
    ::unlink(path.c_str());
    return bytes;
  }();
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string path = Program("p.nc", big);
    test::TempDir state;
    const pid_t pid = Start({path}, Stdout::kFile,
                            [&state] { ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1); });
    // Wait until it is making a file of its own, then stop it.
    for (int i = 0; i < 2000 && test::ListDir(m_dir.Path()).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, sig);
    const Outcome run = Wait(pid);
    EXPECT_TRUE(run.status == 128 + sig || run.status == 0) << run.status;
    const std::string now = test::ReadFile(path);
    EXPECT_TRUE(now == big || now == converted);
    EXPECT_EQ(test::ListDir(m_dir.Path()), std::vector<std::string>{"p.nc"});
    EXPECT_EQ(test::ListDir(state / "zarvel"), std::vector<std::string>{}) << "the run's ledger";
  }
}

}  // namespace
}  // namespace zarvel
