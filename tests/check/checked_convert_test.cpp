// The default conversion read once (CheckedConvert): the same checks as the
// analysis, and, whenever it says so, the same bytes as the conversion that
// is told the risky lifts beforehand; when a decision came too late or was
// revised, it says so and the checks are still right.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "checked_convert.h"
#include "engine_model_check.h"
#include "nc_program_generator.h"
#include "risky_lifts.h"
#include "stream_convert.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

const unsigned char* Bytes(const std::string& program) {
  return reinterpret_cast<const unsigned char*>(program.data());
}

WriteFn AppendTo(std::string* output) {
  return [output](const unsigned char* data, std::size_t size) {
    output->append(reinterpret_cast<const char*>(data), size);
    return true;
  };
}

LiftChecks ChecksOf(const std::string& program) {
  std::optional<LiftChecks> checks = test::ChecksIn(program);
  EXPECT_TRUE(checks.has_value());
  return checks.value_or(LiftChecks());
}

// The conversion told the risky lifts beforehand.
std::string KeepingRisky(const std::string& program, const LiftChecks& checks) {
  StreamConvertOptions options;
  options.keptLifts = RiskyOrdinals(checks);
  std::string output;
  StreamConversion result;
  EXPECT_TRUE(StreamConvert(ReadFromMemory(Bytes(program), program.size()), AppendTo(&output),
                            options, &result));
  return output;
}

struct Checked {
  CheckedConversion result;
  std::string output;
};

Checked ConvertChecked(const std::string& program, std::size_t waitLimit = 1 << 20,
                       std::size_t blockSize = kStreamBlock) {
  StreamConvertOptions options;
  options.blockSize = blockSize;
  Checked checked;
  EXPECT_TRUE(CheckedConvert(ReadFromMemory(Bytes(program), program.size()),
                             AppendTo(&checked.output), options, waitLimit, &checked.result));
  return checked;
}

TEST(CheckedConvert, GivesTheChecksAndTheConversionThatKeepsTheRiskyLifts) {
  std::vector<std::string> programs = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  test::Random random(20261216);
  test::AddMixedPrograms(random, 200, 2000, 200, &programs);
  std::size_t settledWithRisky = 0;
  std::size_t settled = 0;
  for (const std::string& program : programs) {
    const LiftChecks checks = ChecksOf(program);
    for (std::size_t block : {std::size_t{7}, std::size_t{4096}, kStreamBlock}) {
      const Checked checked = ConvertChecked(program, 1 << 20, block);
      ASSERT_EQ(checked.result.checks, checks) << test::Printable(program);
      if (!checked.result.settled) continue;
      ++settled;
      settledWithRisky += CountRisky(checks) != 0 ? 1 : 0;
      EXPECT_EQ(checked.output, KeepingRisky(program, checks))
          << test::Printable(program) << "\nblocks of " << block;
      EXPECT_EQ(checked.result.stream.liftsKept, CountRisky(checks));
    }
  }
  EXPECT_GT(settled, programs.size() * 3 * 9 / 10);  // it does convert, most of the time
  EXPECT_GT(settledWithRisky, 0u);
}

TEST(CheckedConvert, SaysSoWhenADecisionWaitsTooLong) {
  std::vector<std::string> lines = {"G00Z50.", "X1.Y1.", "G01Z-1.F100.", "G00Z50.", "Z2."};
  for (int i = 0; i < 200; ++i) lines.push_back("(a comment while the lift waits)");
  lines.insert(lines.end(), {"G00X5.Y5.", "M30"});  // a rapid at depth: the lift stays
  const std::string program = Crlf(lines);
  const LiftChecks checks = ChecksOf(program);
  ASSERT_EQ(CountRisky(checks), 1u);

  const Checked waited = ConvertChecked(program);
  EXPECT_TRUE(waited.result.settled);
  EXPECT_EQ(waited.output, KeepingRisky(program, checks));

  const Checked late = ConvertChecked(program, 1000);
  EXPECT_FALSE(late.result.settled);
  EXPECT_EQ(late.result.checks, checks);
}

TEST(CheckedConvert, SaysSoWhenAJumpFoundLaterKeepsARemovedLift) {
  // Plain only because the tool stays at Z50, above the Z line's Z2.; the
  // call with H found after it may come back to the lift from elsewhere.
  const std::string program =
      Crlf({"G00Z50.", "X1.Y1.", "G00Z50.", "Z2.", "X5.Y5.", "M98 P100 H10", "M30"});
  const LiftChecks checks = ChecksOf(program);
  ASSERT_EQ(checks.size(), 1u);
  ASSERT_EQ(checks.KindAt(0), LiftRisk::kSubprogram);
  const Checked checked = ConvertChecked(program);
  EXPECT_FALSE(checked.result.settled);
  EXPECT_EQ(checked.result.checks, checks);

  const std::string noJump = Crlf({"G00Z50.", "X1.Y1.", "G00Z50.", "Z2.", "X5.Y5.", "M30"});
  const Checked plain = ConvertChecked(noJump);
  EXPECT_TRUE(plain.result.settled);
  EXPECT_EQ(plain.output, KeepingRisky(noJump, ChecksOf(noJump)));
  EXPECT_EQ(plain.result.stream.liftsKept, 0u);
}

TEST(CheckedConvert, SaysSoWhenTheToolRunMayLieInAKeptLift) {
  // The safe height holds ")": the tool-parameter run's end may be a lift's.
  const std::string program =
      Crlf({"T0 (D6", "G00Z50.)", "X1.Y1.", "G00Z50.)", "Z-2.", "X5.Y5.", "M30"});
  const LiftChecks checks = ChecksOf(program);
  ASSERT_EQ(CountRisky(checks), 1u);
  const Checked checked = ConvertChecked(program);
  EXPECT_FALSE(checked.result.settled);
  EXPECT_EQ(checked.result.checks, checks);
}

}  // namespace
}  // namespace zarvel
