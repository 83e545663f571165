// What the check says removing each lift saves: the moves up from where the
// tool is and down to the Z line's value, under the kind the lift ends with.

#include <gtest/gtest.h>

#include "lift_checks.h"
#include "stream_analyse.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

struct SavingCase {
  const char* name;
  std::string program;
  // Worked out by hand for the default Z (100 mm/s, 1000 mm/s^2: a move
  // of d >= 10 mm takes d / 100 + 0.1 s, a shorter one 2 sqrt(d / 1000)).
  std::uint64_t plainMicrometres;
  std::uint64_t plainMicroseconds;
  std::uint64_t riskyMicrometres;
  std::uint64_t riskyMicroseconds;
};

TEST(LiftSavingTest, EachLiftSavesItsMovesUnderTheKindItEndsWith) {
  const SavingCase cases[] = {
      {"from the depth before: up 51, down 48",
       Crlf({"G00Z50.", "G01Z-1.F100", "X10.", "G00Z50.", "Z2.", "G01Z-1.", "M30"}), 99000, 1190000,
       0, 0},
      {"the height before unknown: up from the Z line's 2, down 48",
       Crlf({"G00Z50.", "Z2.", "G01Z-1.F100", "M30"}), 96000, 1160000, 0, 0},
      {"short moves: up 4, down 4", Crlf({"G00Z5.", "G01Z1.F100", "G00Z5.", "Z1.", "Z0.", "M30"}),
       8000, 252982, 0, 0},
      {"kept for its feed across: up 51, down 48",
       Crlf({"G00Z50.", "G01Z-1.F100", "X10.", "G00Z50.", "Z2.", "X20.", "M30"}), 0, 0, 99000,
       1190000},
      {"one of each: the plain one (up 48, down 48) from where the kept one left the tool",
       Crlf({"G00Z50.", "G01Z-1.F100", "X10.", "G00Z50.", "Z2.", "X20.", "G00Z50.", "Z2.", "Z-1.",
             "M30"}),
       96000, 1160000, 99000, 1190000},
      {"plain by its height, no jump: up 45, down 48",
       Crlf({"G00Z50.", "G01Z5.F100", "G00Z50.", "Z2.", "X5.", "M30"}), 93000, 1130000, 0, 0},
      {"the same with a jump found later: risky, saving and all",
       Crlf({"G00Z50.", "G01Z5.F100", "G00Z50.", "Z2.", "X5.", "M99P1"}), 0, 0, 93000, 1130000},
      {"G91, the two moves cancel: 50 up, 50 down",
       Crlf({"G00Z50.", "G91", "G00Z50.", "Z-50.", "Z-1.", "G90", "M30"}), 100000, 1200000, 0, 0},
  };
  for (const SavingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read whole and a byte at a time: the same.
    for (const std::size_t block : {kStreamBlock, std::size_t{1}}) {
      const std::optional<LiftChecks> checks = test::ChecksIn(c.program, block);
      ASSERT_TRUE(checks);
      const LiftSaving plain = SavingOfRemoved(*checks, false);
      const LiftSaving all = SavingOfRemoved(*checks, true);
      EXPECT_EQ(plain.travelMicrometres, c.plainMicrometres);
      EXPECT_EQ(plain.microseconds, c.plainMicroseconds);
      EXPECT_EQ(all.travelMicrometres - plain.travelMicrometres, c.riskyMicrometres);
      EXPECT_EQ(all.microseconds - plain.microseconds, c.riskyMicroseconds);
    }
  }
}

TEST(LiftSavingTest, TheSavingsAreForTheMachineAsked) {
  // 50 mm/s at 500 mm/s^2: up 51 mm in 51 / 50 + 0.1 s, down 48 in 48 / 50 + 0.1.
  const std::string program =
      Crlf({"G00Z50.", "G01Z-1.F100", "X10.", "G00Z50.", "Z2.", "G01Z-1.", "M30"});
  StreamAnalyseOptions options;
  options.wantChecks = true;
  options.zMotion = AxisMotion{3000, 500};
  StreamAnalysis result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  ASSERT_TRUE(StreamAnalyse(ReadFromMemory(bytes, program.size()), options, &result));
  EXPECT_EQ(result.checks.SavingOf(LiftRisk::kPlain).microseconds, 2180000u);
  EXPECT_EQ(result.checks.SavingOf(LiftRisk::kPlain).travelMicrometres, 99000u);
}

TEST(LiftSavingTest, SavingsMoveWithTheChecksAndAreCountedByKind) {
  LiftChecks checks;
  checks.Add(1, LiftRisk::kPlain);
  checks.AddSaving(LiftRisk::kPlain, {1000, 10});
  checks.Add(6, LiftRisk::kArcMode);
  checks.AddSaving(LiftRisk::kArcMode, {2000, 20});
  EXPECT_EQ(checks.SavingOf(LiftRisk::kPlain), (LiftSaving{1000, 10}));
  EXPECT_EQ(checks.SavingOf(LiftRisk::kArcMode), (LiftSaving{2000, 20}));
  checks.MoveSaving({1000, 10}, LiftRisk::kPlain, LiftRisk::kSubprogram);
  EXPECT_EQ(SavingOfRemoved(checks, false), LiftSaving{});
  EXPECT_EQ(SavingOfRemoved(checks, true), (LiftSaving{3000, 30}));
  const LiftChecks moved = std::move(checks);
  EXPECT_EQ(SavingOfRemoved(moved, true), (LiftSaving{3000, 30}));
  EXPECT_EQ(SavingOfRemoved(checks, true), LiftSaving{});  // NOLINT: moved from, left empty
}

}  // namespace
}  // namespace zarvel
