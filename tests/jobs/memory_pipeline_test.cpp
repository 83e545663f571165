// The jobs' plan on the disk, read off an in-memory file system: what browse
// and convert read, make, rename and remove, in order, and that a program
// that changed or a working copy another program holds stops a convert
// before anything is written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"
#include "nc_pipeline.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;
using test::MemoryFileSystem;

const std::string kPath = "/jobs/p.nc";
const std::string kTemp = kPath + ".temp";
const std::string kProgram = Crlf({"T0 (D6)", "G00Z50.", "X1.Y1.", "G00Z50.", "Z2.", "M30"});
const std::string kConverted = Crlf({"G00Z50.", "X1.Y1.", "'2.", "M30"});

class MemoryPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override { m_fs.Put(kPath, kProgram); }

  BrowseOutcome Browse(WorkingCopy use) {
    BrowseRequest request{kPath, kTemp};
    request.workingCopy = use;
    return BrowseNcProgram(m_fs, request);
  }

  ConvertOutcome Convert(const BrowsedProgram& program, WorkingCopy use) {
    ConvertRequest request;
    request.program = program;
    request.workingCopy = use;
    return ConvertNcProgram(m_fs, request);
  }

  // The log from entry `from` on.
  std::vector<std::string> LogFrom(std::size_t from) const {
    return {m_fs.log.begin() + static_cast<std::ptrdiff_t>(from), m_fs.log.end()};
  }

  MemoryFileSystem m_fs;
};

// The dialog's way: the working copy is made under a fresh name and renamed
// to FILE.temp; the convert reads it, writes the program under a fresh name
// and renames that over the program; only then does the working copy go.
TEST_F(MemoryPipelineTest, TheDialogWritesOnlyFreshNamesAndRenamesThemIntoPlace) {
  const BrowseOutcome browsed = Browse(WorkingCopy::kShownThenDeleted);
  ASSERT_EQ(browsed.status, JobStatus::kAnalysed);
  EXPECT_EQ(m_fs.log, (std::vector<std::string>{
                          "read /jobs/p.nc",
                          "create /jobs/p.nc.temp.zarvel-000001",
                          "map /jobs/p.nc.temp.zarvel-000001",
                          "move /jobs/p.nc.temp.zarvel-000001 -> /jobs/p.nc.temp",
                      }));
  const std::size_t converting = m_fs.log.size();
  const ConvertOutcome converted = Convert(browsed.program, WorkingCopy::kShownThenDeleted);
  ASSERT_EQ(converted.status, JobStatus::kConverted);
  EXPECT_EQ(LogFrom(converting), (std::vector<std::string>{
                                     "read /jobs/p.nc.temp",
                                     "create /jobs/p.nc.zarvel-000002",
                                     "replace /jobs/p.nc by /jobs/p.nc.zarvel-000002",
                                     "remove /jobs/p.nc.temp",
                                 }));
  EXPECT_EQ(m_fs.Get(kPath), kConverted);
  EXPECT_EQ(m_fs.Names(), std::vector<std::string>{kPath});
}

// The lines and checks of a browse come from the one reading of the
// working copy that the analysis of lifts makes.
TEST_F(MemoryPipelineTest, ABrowseNumbersAndChecksEachLiftOnRequest) {
  m_fs.Put(kPath, Crlf({"T0 (D6)", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "X2.", "G00Z50.",
                        "Z3.", "M05", "M30"}));
  BrowseRequest request{kPath, kTemp};
  request.workingCopy = WorkingCopy::kPrivateThenMarked;
  request.wantLiftLines = true;
  request.wantChecks = true;
  const BrowseOutcome browsed = BrowseNcProgram(m_fs, request);
  ASSERT_EQ(browsed.status, JobStatus::kAnalysed);
  EXPECT_EQ(browsed.liftLines, (std::vector<std::uint32_t>{5, 8}));
  // The second leaves the spindle to stop 1 mm below where it stopped.
  EXPECT_EQ(browsed.program.checks,
            (LiftChecks{{5, LiftRisk::kPlain}, {8, LiftRisk::kStopAtDepth}}));
}

// --keep-temp's way: the private working copy is marked itself and then
// takes FILE.temp's name, holding the marks.
TEST_F(MemoryPipelineTest, APrivateWorkingCopyIsMarkedAndKeptAtTheTempName) {
  const BrowseOutcome browsed = Browse(WorkingCopy::kPrivateThenMarked);
  ASSERT_EQ(browsed.status, JobStatus::kAnalysed);
  EXPECT_FALSE(m_fs.Exists(kTemp));
  const ConvertOutcome converted = Convert(browsed.program, WorkingCopy::kPrivateThenMarked);
  ASSERT_EQ(converted.status, JobStatus::kConverted);
  EXPECT_EQ(m_fs.Get(kPath), kConverted);
  const std::string marked = m_fs.Get(kTemp);
  EXPECT_EQ(marked.size(), kProgram.size());
  EXPECT_NE(marked.find('\xFF'), std::string::npos);
  EXPECT_EQ(m_fs.Names(), (std::vector<std::string>{kPath, kTemp}));
}

// A convert that finds the program changed, or its working copy held by
// another program, writes nothing at all and says which file and why.
TEST_F(MemoryPipelineTest, AChangedProgramOrAHeldWorkingCopyStopsTheConvertBeforeAnyWrite) {
  struct Case {
    const char* what;
    void (*disturb)(MemoryFileSystem&);
    JobStatus status;
    FileError::Code code;
    std::string errorPath;
    std::string program;
  };
  const Case cases[] = {
      {"the program was saved again", [](MemoryFileSystem& fs) { fs.Put(kPath, "M30\r\n"); },
       JobStatus::kChanged, FileError::Code::kChanged, kPath, "M30\r\n"},
      {"the working copy is held", [](MemoryFileSystem& fs) { fs.Hold(kTemp); },
       JobStatus::kNoWorkingCopy, FileError::Code::kInUse, kTemp, kProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_fs = MemoryFileSystem();
    m_fs.Put(kPath, kProgram);
    const BrowseOutcome browsed = Browse(WorkingCopy::kShownThenDeleted);
    ASSERT_EQ(browsed.status, JobStatus::kAnalysed);
    c.disturb(m_fs);
    const std::size_t converting = m_fs.log.size();
    const ConvertOutcome converted = Convert(browsed.program, WorkingCopy::kShownThenDeleted);
    EXPECT_EQ(converted.status, c.status);
    EXPECT_EQ(converted.error.code, c.code);
    EXPECT_EQ(converted.error.path, c.errorPath);
    for (const std::string& step : LogFrom(converting)) {
      EXPECT_EQ(step.rfind("create", 0), std::string::npos) << step;
      EXPECT_EQ(step.rfind("replace", 0), std::string::npos) << step;
    }
    EXPECT_EQ(m_fs.Get(kPath), c.program);
    EXPECT_TRUE(m_fs.Exists(kTemp));
  }
}

}  // namespace
}  // namespace zarvel
