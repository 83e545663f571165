// Every way a file can fail under browse and convert, put in through the
// file layer (or done to the working copy between two steps): the user sees
// the right messages in the right order, the dialog is left in the right
// state, the NC program keeps every byte and its permission bits, and no
// temporary file is left beside it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli_main.h"
#include "faulty_file_system.h"
#include "file_error_text.h"
#include "file_report.h"
#include "lock_holder.h"
#include "mapped_file.h"
#include "recording_view.h"
#include "reference_model.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Cause;
using test::Crlf;
namespace injected = test::injected;
using test::FaultyFileSystem;
using test::Shown;
namespace model = test::model;

const std::string kGbkTool = "T0 (\xC6\xBD\xB5\xD7\xB5\xB6 D6 R0 L20)";
// Lifts and a tool-parameter line.
const std::string kWithLifts =
    Crlf({"%", kGbkTool, "G90G54G00X0.Y0.S8000M03", "G00Z50.", "X10.Y10.", "Z2.", "G01Z-1.F300",
          "X20.", "G00Z50.", "Z2.", "G01Z-2.F300", "G00Z50.", "Z5.", "G01Z-3.", "M30"});
// A tool-parameter line and no lift: "此文件没有抬刀!" comes before the write.
const std::string kToolOnly = Crlf({"T0 (D6)", "G00Z50.", "X1.Y1.", "G01Z-1.F300", "M30"});
const mode_t kMode = 0640;

Shown Message(const std::string& text) {
  return {Shown::kMessage, text, "", true};
}
Shown SizeNotice() {
  return {Shown::kSizeNotice,
          std::string(texts::kSizeNoticeBefore) + "187" + texts::kSizeNoticeAfter,
          texts::kSizeNoticeCaption, false};
}
Shown Exception(const std::string& path, const std::string& cause) {
  return {Shown::kFileException, path, cause, true};
}

// The five members and the five edit fields of the dialog.
struct DialogState {
  std::vector<std::string> members;
  std::vector<std::string> fields;
  bool operator==(const DialogState& other) const {
    return members == other.members && fields == other.fields;
  }
};

std::ostream& operator<<(std::ostream& out, const DialogState& state) {
  for (const std::string& m : state.members) out << "[" << m << "]";
  out << " fields";
  for (const std::string& f : state.fields) out << "[" << f << "]";
  return out;
}

// What the user saw, in words, so that a failing check shows it.
std::vector<std::string> Seen(const std::vector<Shown>& shown) {
  static const char* const kKinds[] = {"message", "size notice", "file error"};
  std::vector<std::string> lines;
  for (const Shown& s : shown) {
    lines.push_back(std::string(kKinds[s.kind]) + (s.owned ? "" : " (no owner)") + ": " + s.text +
                    (s.caption.empty() ? "" : " | " + s.caption));
  }
  return lines;
}

// Public members: the tables of faults below reach into the fixture.
class FaultTest : public ::testing::Test {
 public:
  FaultTest() { m_dlg.OnInitDialog(); }
  void Put(const std::string& program) {
    m_program = program;
    test::WriteFile(m_path, program);
    ASSERT_EQ(::chmod(m_path.c_str(), kMode), 0);
  }
  void Browse() {
    m_view.choices.push_back(m_path);
    m_dlg.OnBnClickedBrowse();
  }
  void DontDeleteWorkingCopy() { m_view.checked[IDC_DELETE_TEMP] = false; }
  // Another program adds to the end of the NC program.
  void Append(const std::string& text) {
    m_program += text;
    std::ofstream(m_path, std::ios::binary | std::ios::app) << text;
  }
  // Another program writes `bytes` into `path` in place, a second later
  // than the file's last change, so that the change shows however coarse
  // the file system's clock is.
  void Rewrite(const std::string& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    if (path == m_path) m_program = bytes;
  }

  DialogState State() const {
    DialogState state{
        {m_dlg.Path(), m_dlg.TempPath(), m_dlg.ToolParam(), m_dlg.SafeHeight(), m_dlg.LiftCount()},
        {}};
    for (int id = IDC_PATH; id <= IDC_LIFT_COUNT; ++id) state.fields.push_back(m_view.Field(id));
    return state;
  }
  static DialogState EmptyState() { return {{"", "", "", "", ""}, {"", "", "", "", ""}}; }
  // What a file exception while the working copy is made leaves.
  DialogState PathsOnlyState() const {
    return {{m_path, m_temp, "", "", ""}, {m_path, m_temp, "", "", ""}};
  }

  // The program has every byte and the permission bits it had, and nothing
  // but `others` lies beside it.
  void ExpectProgramAsItWas(const std::vector<std::string>& others) {
    EXPECT_EQ(test::ReadFile(m_path), m_program);
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, kMode);
    std::vector<std::string> listing{"part.nc"};
    listing.insert(listing.end(), others.begin(), others.end());
    EXPECT_EQ(test::ListDir(m_dir.Path()), listing);
  }

  // Holds a file (the working copy unless named) as another program would:
  // open and locked.
  void Hold(const std::string& path = {}) {
    m_holder.SetFileName(path.empty() ? m_temp : path);
    ASSERT_TRUE(m_holder.Open());
  }
  // Another program of the runner's locks the working copy `copy`, which it
  // reaches as test::ReachFile says.
  void HoldElsewhere(const std::string& copy) {
    m_elsewhere = std::make_unique<test::LockHolder>(test::ReachFile(copy), O_RDONLY, [](int fd) {
      return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
  }

  test::TempDir m_dir;
  const std::string m_path = m_dir / "part.nc";
  const std::string m_temp = m_path + ".temp";
  std::string m_program;
  FaultyFileSystem m_fs;
  test::RecordingView m_view;
  CZarvelDlg m_dlg{m_view, m_fs};
  CMappedFile m_holder;
  std::unique_ptr<test::LockHolder> m_elsewhere;
};

// --- Browse -----------------------------------------------------------------

enum class After { kEmpty, kPathsOnly };

struct BrowseFault {
  const char* name;
  std::function<void(FaultTest&, FaultyFileSystem::Faults&)> inject;
  std::function<std::vector<Shown>(const std::string& path, const std::string& temp)> shown;
  After after;
  std::vector<std::string> beside;   // what lies beside the program afterwards
  std::size_t workingCopyBytes = 0;  // how much of the program the working copy holds
};

void PrintTo(const BrowseFault& fault, std::ostream* out) {
  *out << fault.name;
}

class BrowseFaultTest : public FaultTest, public ::testing::WithParamInterface<BrowseFault> {};

const std::size_t kHalf = kWithLifts.size() / 2;

const BrowseFault kBrowseFaults[] = {
    {"SizeUnreadable",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failGetSize = t.m_path; },
     [](auto&, auto&) { return std::vector<Shown>{Message(texts::kOpenFailed)}; },
     After::kEmpty,
     {}},
    {"ProgramCannotBeOpened",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failOpenForReading = t.m_path; },
     [](auto& path, auto&) { return std::vector<Shown>{Exception(path, Cause(injected::kOpen))}; },
     After::kPathsOnly,
     {}},
    {"WorkingCopyCannotBeCreated",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failCreateFresh = t.m_temp; },
     [](auto&, auto& temp) {
       return std::vector<Shown>{Exception(temp, Cause(injected::kCreate))};
     },
     After::kPathsOnly,
     {}},
    {"ProgramGrowsWhileRead",
     [](FaultTest& t, FaultyFileSystem::Faults& f) {
       f.afterFirstRead = [&t](const std::string&) { t.Append("M30\r\n"); };
     },
     [](auto&, auto&) { return std::vector<Shown>{Message(texts::kFileChanged)}; },
     After::kEmpty,
     {}},
    {"ReadFailsMidway",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failReadAfter = kHalf; },
     [](auto& path, auto&) { return std::vector<Shown>{Exception(path, Cause(injected::kRead))}; },
     After::kPathsOnly,
     {}},
    {"DiskFullWhileCopying",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failCopyWriteAfter = kHalf; },
     [](auto&, auto& temp) { return std::vector<Shown>{Exception(temp, Cause(injected::kWrite))}; },
     After::kPathsOnly,
     {}},
    {"WorkingCopyHeldBeforeItIsMapped",
     [](FaultTest& t, FaultyFileSystem::Faults& f) {
       f.afterWorkingCopy = [&t](const std::string& copy) { t.HoldElsewhere(copy); };
     },
     [](auto&, auto&) { return std::vector<Shown>{Message(texts::kOpenFailed)}; },
     After::kEmpty,
     {}},
    {"WorkingCopyEmptiedBeforeItIsMapped",
     [](FaultTest&, FaultyFileSystem::Faults& f) {
       f.afterWorkingCopy = [](const std::string& copy) {
         ::truncate(test::ReachFile(copy).c_str(), 0);
       };
     },
     [](auto&, auto&) {
       return std::vector<Shown>{SizeNotice(), Message(texts::kOpenFailed)};
     },
     After::kEmpty,
     {}},
    {"WorkingCopyCutBeforeItIsMapped",
     [](FaultTest&, FaultyFileSystem::Faults& f) {
       f.afterWorkingCopy = [](const std::string& copy) {
         ::truncate(test::ReachFile(copy).c_str(), 9);
       };
     },
     [](auto&, auto&) { return std::vector<Shown>{Message(texts::kFileChanged)}; },
     After::kEmpty,
     {}},
};

TEST_P(BrowseFaultTest, LeavesTheProgramAndTheStateTheyGive) {
  const BrowseFault& fault = GetParam();
  Put(kWithLifts);
  fault.inject(*this, m_fs.faults);
  Browse();

  EXPECT_EQ(Seen(m_view.shown), Seen(fault.shown(m_path, m_temp)));
  EXPECT_EQ(State(), fault.after == After::kEmpty ? EmptyState() : PathsOnlyState());
  ExpectProgramAsItWas(fault.beside);
  if (test::Exists(m_temp)) {
    EXPECT_EQ(test::ReadFile(m_temp), kWithLifts.substr(0, fault.workingCopyBytes));
  }
}

// Whatever a failed browse left, a convert that follows it must not write
// the program: it has no analysis to go by.
TEST_P(BrowseFaultTest, ConvertAfterwardsLeavesTheProgramAlone) {
  const BrowseFault& fault = GetParam();
  Put(kWithLifts);
  fault.inject(*this, m_fs.faults);
  Browse();
  m_holder.Close();
  m_fs.faults = {};
  m_view.shown.clear();
  m_dlg.OnBnClickedConvert();

  const std::vector<Shown> expected{
      Message(fault.after == After::kEmpty ? texts::kChooseFile : texts::kCreateFailed)};
  EXPECT_EQ(Seen(m_view.shown), Seen(expected));
  EXPECT_EQ(State(), EmptyState());
  ExpectProgramAsItWas(fault.beside);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrowseFaultTest, ::testing::ValuesIn(kBrowseFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// An older working copy that another program holds is replaced by name,
// never opened and written through: the holder keeps what it had, and the
// convert works from the copy the browse made.
TEST_F(FaultTest, AnOlderHeldWorkingCopyIsReplacedNotWrittenThrough) {
  Put(kWithLifts);
  const std::string older = Crlf({"T0 (D8)", "G00Z40.", "X5.", "M30"});
  test::WriteFile(m_temp, older);
  Hold();
  Browse();
  EXPECT_TRUE(m_view.shown.empty());
  EXPECT_EQ(test::ReadFile(m_temp), kWithLifts);
  std::string held(m_holder.Length(), '\0');
  std::copy(m_holder.Data(), m_holder.Data() + m_holder.Length(), held.begin());
  EXPECT_EQ(held, older);
  m_holder.Close();
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::ReadFile(m_path),
            model::Convert(kWithLifts, model::Analyse(kWithLifts), true, m_path).program);
}

// --- Convert ----------------------------------------------------------------

struct ConvertFault {
  const char* name;
  std::function<void(FaultTest&, FaultyFileSystem::Faults&)> inject;
  std::string cause;  // of the file error shown
  // The fault strikes the copy that is marked, which is made only when the
  // working copy is kept (删除临时文件 cleared), before any message.
  bool whileMarking = false;
};

struct ConvertFaultCase {
  ConvertFault fault;
  const std::string* program;
};

void PrintTo(const ConvertFaultCase& c, std::ostream* out) {
  *out << c.fault.name << (c.program == &kWithLifts ? " with lifts" : " tool line only");
}

class ConvertFaultTest : public FaultTest,
                         public ::testing::WithParamInterface<ConvertFaultCase> {};

const ConvertFault kWriteFaults[] = {
    {"OutputCannotBeCreated",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failCreateFresh = t.m_path; },
     Cause(injected::kCreate)},
    {"DiskFullWhileMarking",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failCopyWriteAfter = 20; },
     Cause(injected::kWrite), true},
    {"DiskFullWhileWriting",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failOutputWriteAfter = 20; },
     Cause(injected::kWrite)},
    {"OutputCannotBeFlushed",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failOutputCommit = true; },
     Cause(injected::kFlush)},
    {"RenameFails", [](FaultTest&, FaultyFileSystem::Faults& f) { f.failReplace = true; },
     Cause(injected::kRename)},
};

std::vector<ConvertFaultCase> WriteFaultCases() {
  std::vector<ConvertFaultCase> cases;
  for (const std::string* program : {&kWithLifts, &kToolOnly}) {
    for (const ConvertFault& fault : kWriteFaults) cases.push_back({fault, program});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<ConvertFaultCase>& info) {
  return std::string(info.param.fault.name) +
         (info.param.program == &kWithLifts ? "WithLifts" : "ToolLineOnly");
}

TEST_P(ConvertFaultTest, WriteFailureLeavesEverythingAsItWas) {
  const ConvertFaultCase& c = GetParam();
  Put(*c.program);
  Browse();
  ASSERT_TRUE(m_view.shown.empty());
  const DialogState analysed = State();
  const model::Analysis analysis = model::Analyse(*c.program);
  const model::Conversion planned = model::Convert(*c.program, analysis, true, m_path);
  ASSERT_TRUE(planned.written);

  if (c.fault.whileMarking) DontDeleteWorkingCopy();
  c.fault.inject(*this, m_fs.faults);
  m_dlg.OnBnClickedConvert();
  // The messages before the write, then the failure; no conversion message.
  // A fault while the working copy is copied for marking comes first.
  std::vector<Shown> expected;
  for (std::size_t i = 0; !c.fault.whileMarking && i + 1 < planned.messages.size(); ++i) {
    expected.push_back(Message(planned.messages[i]));
  }
  expected.push_back(Exception(m_path, c.fault.cause));
  EXPECT_EQ(Seen(m_view.shown), Seen(expected));
  // No reset; the working copy stays as the browse made it, although the
  // box was checked.
  EXPECT_EQ(State(), analysed);
  ExpectProgramAsItWas({"part.nc.temp"});
  EXPECT_EQ(test::ReadFile(m_temp), *c.program);

  // Once the fault is gone, the same click does what the first would have.
  m_fs.faults = {};
  m_view.shown.clear();
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(test::WithoutSavings(m_view.Messages()), planned.messages);
  EXPECT_EQ(test::ReadFile(m_path), planned.program);
  EXPECT_EQ(State(), EmptyState());
  const std::vector<std::string> left = c.fault.whileMarking
                                            ? std::vector<std::string>{"part.nc", "part.nc.temp"}
                                            : std::vector<std::string>{"part.nc"};
  EXPECT_EQ(test::ListDir(m_dir.Path()), left);
}

INSTANTIATE_TEST_SUITE_P(Faults, ConvertFaultTest, ::testing::ValuesIn(WriteFaultCases()),
                         CaseName);

struct WorkingCopyFault {
  const char* name;
  std::function<void(FaultTest&)> act;  // done between browse and convert
  std::vector<Shown> shown;
  std::vector<std::string> beside;
  bool workingCopyUnchanged;
};

void PrintTo(const WorkingCopyFault& fault, std::ostream* out) {
  *out << fault.name;
}

class WorkingCopyFaultTest : public FaultTest,
                             public ::testing::WithParamInterface<WorkingCopyFault> {};

const WorkingCopyFault kWorkingCopyFaults[] = {
    {"Vanished",
     [](FaultTest& t) { ::unlink((t.m_temp).c_str()); },
     {Message(texts::kCreateFailed)},
     {},
     false},
    {"HeldOpen",
     [](FaultTest& t) { t.Hold(); },
     {Message(texts::kCreateFailed)},
     {"part.nc.temp"},
     true},
    // A working copy that another program wrote is no longer what browse
    // made: it stays.
    {"Emptied",
     [](FaultTest& t) { test::WriteFile(t.m_temp, ""); },
     {Message(texts::kFileChanged)},
     {"part.nc.temp"},
     false},
    {"WrittenAgainWithTheSameBytes",
     [](FaultTest& t) { t.Rewrite(t.m_temp, kWithLifts); },
     {Message(texts::kFileChanged)},
     {"part.nc.temp"},
     true},
    // A convert refused because the program changed leaves a working copy
    // that no convert will use: with 删除临时文件 checked it goes, as on close.
    {"ProgramEditedSinceBrowse",
     [](FaultTest& t) { t.Rewrite(t.m_path, kToolOnly); },
     {Message(texts::kFileChanged)},
     {},
     false},
};

TEST_P(WorkingCopyFaultTest, ConvertRefusesAndTheProgramStays) {
  const WorkingCopyFault& fault = GetParam();
  Put(kWithLifts);
  Browse();
  ASSERT_EQ(State().members[4], "2");
  fault.act(*this);
  m_dlg.OnBnClickedConvert();

  EXPECT_EQ(Seen(m_view.shown), Seen(fault.shown));
  EXPECT_EQ(State(), EmptyState());
  ExpectProgramAsItWas(fault.beside);
  if (fault.workingCopyUnchanged) {
    EXPECT_EQ(test::ReadFile(m_temp), kWithLifts);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, WorkingCopyFaultTest, ::testing::ValuesIn(kWorkingCopyFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program cuts the working copy while the convert reads it: it is
// read, not mapped, so nothing faults, and the cut is seen.
TEST_F(FaultTest, WorkingCopyCutWhileTheConvertReadsIt) {
  Put(kWithLifts);
  Browse();
  m_fs.faults.afterFirstRead = [this](const std::string&) { ::truncate(m_temp.c_str(), 10); };
  m_dlg.OnBnClickedConvert();
  EXPECT_EQ(Seen(m_view.shown), Seen({Message(texts::kFileChanged)}));
  EXPECT_EQ(State(), EmptyState());
  ExpectProgramAsItWas({"part.nc.temp"});
}

// A real full disk, not an injected one: the kernel refuses to let the
// output grow past a file-size limit.
TEST_F(FaultTest, RealFileSizeLimitWhileWriting) {
  Put(kWithLifts);
  LocalFileSystem local;
  CZarvelDlg dlg(m_view, local);
  dlg.OnInitDialog();
  m_view.choices.push_back(m_path);
  dlg.OnBnClickedBrowse();
  ASSERT_EQ(dlg.LiftCount(), "2");

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 32;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  dlg.OnBnClickedConvert();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(Seen(m_view.shown), Seen({Exception(m_path, std::strerror(EFBIG))}));
  EXPECT_EQ(dlg.LiftCount(), "2");
  ExpectProgramAsItWas({"part.nc.temp"});
}

// --- zarvel-cli -------------------------------------------------------------

struct CliFault {
  const char* name;
  std::function<void(FaultTest&, FaultyFileSystem::Faults&)> inject;
  std::function<std::string(const std::string& path, const std::string& temp)> error;
  std::vector<std::string> messages;
  std::vector<std::string> beside;
  bool keepTemp = false;  // the working copy's faults: only --keep-temp makes one
};

void PrintTo(const CliFault& fault, std::ostream* out) {
  *out << fault.name;
}

class CliFaultTest : public FaultTest, public ::testing::WithParamInterface<CliFault> {};

std::function<std::string(const std::string&, const std::string&)> ErrorOnProgram(
    const std::string& cause) {
  return [cause](const std::string& path, const std::string&) { return path + ": " + cause; };
}

const CliFault kCliFaults[] = {
    {"SizeUnreadable",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failGetSize = t.m_path; },
     ErrorOnProgram(Cause(injected::kSize)),
     {texts::kOpenFailed},
     {}},
    {"WorkingCopyCannotBeCreated",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failCreateFresh = t.m_temp; },
     [](auto&, auto& temp) { return temp + ": " + Cause(injected::kCreate); },
     {},
     {},
     true},
    {"ReadFailsMidway",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failReadAfter = kHalf; },
     ErrorOnProgram(Cause(injected::kRead)),
     {},
     {}},
    {"WorkingCopyHeld",
     [](FaultTest& t, FaultyFileSystem::Faults& f) {
       f.afterWorkingCopy = [&t](const std::string& copy) { t.HoldElsewhere(copy); };
     },
     [](auto&, auto& temp) { return temp + ": in use by another program"; },
     {texts::kOpenFailed},
     {},
     true},
    {"OutputCannotBeCreated",
     [](FaultTest& t, FaultyFileSystem::Faults& f) { f.failCreateFresh = t.m_path; },
     ErrorOnProgram(Cause(injected::kCreate)),
     {},
     {}},
    {"DiskFullWhileWriting",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failOutputWriteAfter = 20; },
     ErrorOnProgram(Cause(injected::kWrite)),
     {},
     {}},
    {"RenameFails",
     [](FaultTest&, FaultyFileSystem::Faults& f) { f.failReplace = true; },
     ErrorOnProgram(Cause(injected::kRename)),
     {},
     {}},
    {"ProgramChangesBeforeItIsReplaced",
     [](FaultTest& t, FaultyFileSystem::Faults& f) {
       f.beforeReplace = [&t] { t.Append("M30\r\n"); };
     },
     ErrorOnProgram("changed by another program since it was read"),
     {texts::kFileChanged},
     {}},
};

TEST_P(CliFaultTest, ReportsTheFailureAndLosesNothing) {
  const CliFault& fault = GetParam();
  Put(kWithLifts);
  fault.inject(*this, m_fs.faults);
  cli::CliOptions options;
  options.keepTemp = fault.keepTemp;
  const cli::FileReport report = cli::ProcessFile(m_fs, m_path, options);
  EXPECT_FALSE(report.converted);
  EXPECT_EQ(report.error.value_or("(none)"), fault.error(m_path, m_temp));
  EXPECT_EQ(report.messages, fault.messages);
  ExpectProgramAsItWas(fault.beside);
}

INSTANTIATE_TEST_SUITE_P(Faults, CliFaultTest, ::testing::ValuesIn(kCliFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The kept working copy while the program is saved ---------------------

// Another program writes or cuts the working copy that is kept marked (it
// is mapped) once the save of the program has begun. None of its bytes may
// reach the program, and a cut ends in a report, not in a signal.
struct SaveRace {
  const char* name;
  std::function<void(const std::string& copy)> act;
  FileError::Code code;
};

void PrintTo(const SaveRace& race, std::ostream* out) {
  *out << race.name;
}

const SaveRace kSaveRaces[] = {
    {"WrittenWithZeroBytes",
     [](const std::string& copy) {
       const std::string zeros(kWithLifts.size(), '\0');
       const int fd = ::open(copy.c_str(), O_WRONLY);
       ASSERT_GE(fd, 0);
       ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 0), static_cast<ssize_t>(zeros.size()));
       ::close(fd);
     },
     FileError::Code::kChangedWhileRead},
    {"GrownByAnother", [](const std::string& copy) { ::truncate(copy.c_str(), 1 << 20); },
     FileError::Code::kChangedWhileRead},
    {"CutToNothing", [](const std::string& copy) { ::truncate(copy.c_str(), 0); },
     FileError::Code::kCut},
    {"CutInHalf", [](const std::string& copy) { ::truncate(copy.c_str(), kHalf); },
     FileError::Code::kCut},
};

class SaveRaceTest : public FaultTest, public ::testing::WithParamInterface<SaveRace> {
 public:
  // The race starts on the last working copy made before the save.
  void Arm() {
    m_fs.faults.afterWorkingCopy = [this](const std::string& copy) {
      m_copy = test::ReachFile(copy);
    };
    m_fs.faults.atSaveStart = [this] { GetParam().act(m_copy); };
  }
  std::string m_copy;
};

// zarvel-cli --keep-temp: the private working copy is marked and mapped.
// The cut runs in a child process, so that a fault of the mapping shows as
// a failed test and not as the end of the suite.
TEST_P(SaveRaceTest, CliKeepTempReportsTheWorkingCopyAndKeepsTheProgram) {
  const SaveRace& race = GetParam();
  Put(kWithLifts);
  Arm();
  EXPECT_EXIT(
      {
        cli::CliOptions options;
        options.keepTemp = true;
        const cli::FileReport report = cli::ProcessFile(m_fs, m_path, options);
        const std::string expected =
            DescribeFileError(FileError{m_temp, race.code, 0, FileError::Kept::kNothing, {}});
        const bool asked = !report.converted && report.error.value_or("") == expected &&
                           test::ReadFile(m_path) == m_program;
        if (!asked) std::cerr << "error: " << report.error.value_or("(none)") << "\n";
        std::exit(asked ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The dialog's kept working copy (删除临时文件 unchecked): a fresh copy of it
// is marked and mapped, and saved from.
TEST_P(SaveRaceTest, DialogKeptWorkingCopyRefusesAndKeepsTheProgram) {
  Put(kWithLifts);
  DontDeleteWorkingCopy();
  Browse();
  ASSERT_EQ(State().members[4], "2");
  Arm();
  EXPECT_EXIT(
      {
        m_dlg.OnBnClickedConvert();
        const bool asked = Seen(m_view.shown) == Seen({Message(texts::kFileChanged)}) &&
                           test::ReadFile(m_path) == m_program &&
                           test::ReadFile(m_temp) == kWithLifts;
        for (const std::string& line : Seen(m_view.shown)) std::cerr << line << "\n";
        std::exit(asked ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ExpectProgramAsItWas({"part.nc.temp"});
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveRaceTest, ::testing::ValuesIn(kSaveRaces),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program cuts the working copy while it is mapped and read or
// marked through the mapping, which then faults (SIGBUS): the run reports
// the cut working copy and the program stays as it was. In a child, so
// that a fault fails the test and not the suite.
TEST_F(FaultTest, AWorkingCopyCutWhileMappedIsAReportNotASignal) {
  struct Case {
    const char* when;
    int mapping;  // the mapping of the working copy after which it is cut
  };
  for (const Case c : {Case{"while browse reads it", 1}, Case{"while convert marks it", 2}}) {
    SCOPED_TRACE(c.when);
    Put(kWithLifts);
    int mapped = 0;
    std::string armed;
    // Once mapped, and once the convert has made sure it is as it was made.
    m_fs.faults.afterMapped = [&](const std::string& copy) {
      if (++mapped != c.mapping) return;
      if (c.mapping == 1) ::truncate(test::ReachFile(copy).c_str(), 0);
      armed = copy;
    };
    m_fs.faults.afterIdentify = [&](const std::string& path) {
      if (c.mapping != 2 || path != armed) return;
      ::truncate(test::ReachFile(path).c_str(), 0);
      armed.clear();
    };
    EXPECT_EXIT(
        {
          cli::CliOptions options;
          options.keepTemp = true;
          const cli::FileReport report = cli::ProcessFile(m_fs, m_path, options);
          const std::string expected = DescribeFileError(
              FileError{m_temp, FileError::Code::kCut, 0, FileError::Kept::kNothing, {}});
          const bool asked = !report.converted && report.error.value_or("") == expected &&
                             test::ReadFile(m_path) == m_program;
          if (!asked) std::cerr << "error: " << report.error.value_or("(none)") << "\n";
          std::exit(asked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(test::ReadFile(m_path), m_program);
  }
}

TEST_F(FaultTest, CliGoesOnAfterAFailedFileAndExitsWithOne) {
  Put(kWithLifts);
  const std::string other = m_dir / "other.nc";
  test::WriteFile(other, kToolOnly);
  m_fs.faults.failCreateFresh = m_path;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(cli::RunCli(m_fs, {m_path, other}, out, err), 1);
  EXPECT_EQ(err.str(), "zarvel-cli: " + m_path + ": " + Cause(injected::kCreate) + "\n");
  EXPECT_EQ(test::ReadFile(other),
            model::Convert(kToolOnly, model::Analyse(kToolOnly), true, other).program);
  EXPECT_EQ(test::ReadFile(m_path), kWithLifts);
  EXPECT_EQ(test::ListDir(m_dir.Path()), (std::vector<std::string>{"other.nc", "part.nc"}));
}

}  // namespace
}  // namespace zarvel
