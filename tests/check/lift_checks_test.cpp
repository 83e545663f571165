// The checks of a program's lifts in their compact form (LiftChecks): every
// line reads back, whatever the steps between lifts, and a kind changed
// after it was added is the one read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lift_checks.h"
#include "test_support.h"

namespace zarvel {
namespace {

std::vector<LiftCheck> ReadBack(const LiftChecks& checks) {
  return std::vector<LiftCheck>(checks.begin(), checks.end());
}

// How many of each kind, counted one by one.
LiftKindCounts CountedOneByOne(const std::vector<LiftCheck>& checks) {
  LiftKindCounts counts{};
  for (const LiftCheck& check : checks) ++counts[static_cast<std::size_t>(check.kind)];
  return counts;
}

// Each lift's kind, by its ordinal, cycling through every kind.
LiftRisk KindOf(std::size_t ordinal) {
  return kAllLiftRisks[ordinal % std::size(kAllLiftRisks)];
}

// Lines around each width of a step (7, 14, 21 and 28 bits, the whole 32),
// steps of nothing, and lines that go back.
TEST(LiftChecks, EveryLineReadsBack) {
  const struct {
    std::string what;
    std::vector<std::uint32_t> lines;
  } cases[] = {
      {"none", {}},
      {"one", {1}},
      {"lifts on one line", {5, 5, 5, 6, 6}},
      {"steps at one byte's edge", {0x7F, 0x7F + 0x80, 0x7F + 0x80 + 0x7F}},
      {"steps at two bytes' edge", {0x3FFF, 0x3FFF + 0x4000}},
      {"steps at three bytes' edge", {0x1FFFFF, 0x1FFFFF + 0x200000}},
      {"steps at four bytes' edge", {0xFFFFFFF, 0xFFFFFFF + 0x10000000}},
      {"the last line there is", {0xFFFFFFFF, 0xFFFFFFFF}},
      {"from the first line to the last", {1, 0xFFFFFFFF}},
      {"line 0 first", {0, 0, 1}},
      {"lines that go back", {900, 3, 0xFFFFFFFF, 0}},
  };
  for (const auto& c : cases) {
    std::vector<LiftCheck> expected;
    LiftChecks checks;
    for (std::uint32_t line : c.lines) {
      expected.push_back({line, KindOf(expected.size())});
      checks.Add(line, KindOf(checks.size()));
    }
    EXPECT_EQ(checks.size(), c.lines.size()) << c.what;
    EXPECT_EQ(checks.empty(), c.lines.empty()) << c.what;
    EXPECT_EQ(ReadBack(checks), expected) << c.what;
    EXPECT_EQ(ReadBack(checks), expected) << c.what << ", read again";
    EXPECT_EQ(LiftLinesOf(checks), c.lines) << c.what;
    EXPECT_EQ(LiftChecks(expected), checks) << c.what;
  }
}

// More lifts than a chunk of memory holds (64 KiB of kinds, of line steps),
// a step of several bytes across a chunk's end: each reads back, by its
// ordinal and in order, in a copy too, and kinds set late land in their
// chunk.
TEST(LiftChecks, ManyLiftsReadBackAcrossTheirChunks) {
  std::vector<LiftCheck> expected;
  LiftChecks checks;
  std::uint32_t line = 1;
  for (std::size_t i = 0; i < 200000; ++i) {
    line += i % 1000 == 999 ? 0x12345 : static_cast<std::uint32_t>(i % 5);  // a step of 3 bytes
    expected.push_back({line, KindOf(i)});
    checks.Add(line, KindOf(i));
  }
  for (std::size_t i : {65535u, 65536u, 131072u, 199999u}) {
    checks.SetKind(i, LiftRisk::kWordsLost);
    expected[i].kind = LiftRisk::kWordsLost;
  }
  EXPECT_EQ(ReadBack(checks), expected);
  EXPECT_EQ(CountKinds(checks), CountedOneByOne(expected));
  const LiftChecks copy = checks;
  EXPECT_EQ(copy, checks);
  EXPECT_EQ(ReadBack(copy), expected);
  EXPECT_EQ(CountKinds(copy), CountedOneByOne(expected));
  for (std::size_t i = 0; i < expected.size(); i += 4099) {
    EXPECT_EQ(checks.KindAt(i), expected[i].kind) << i;
  }
  EXPECT_EQ(checks.KindAt(65536), LiftRisk::kWordsLost);

  LiftChecks moved = std::move(checks);  // the source is left empty, as a vector is, and usable
  EXPECT_EQ(ReadBack(moved), expected);
  EXPECT_EQ(CountKinds(moved), CountedOneByOne(expected));
  EXPECT_TRUE(checks.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(checks.begin(), checks.end());
  checks.Add(7, LiftRisk::kArcMode);
  EXPECT_EQ(ReadBack(checks), (std::vector<LiftCheck>{{7, LiftRisk::kArcMode}}));
  EXPECT_EQ(CountKinds(checks), CountedOneByOne({{7, LiftRisk::kArcMode}}));
  EXPECT_EQ(RiskyOrdinals(checks), (std::vector<std::uint32_t>{0}));
}

TEST(LiftChecks, AKindChangedAfterwardsIsTheOneRead) {
  LiftChecks checks{{3, LiftRisk::kPlain}, {3, LiftRisk::kPlain}, {200, LiftRisk::kPlain}};
  checks.SetKind(1, LiftRisk::kFeedAcross);
  checks.SetKind(2, LiftRisk::kSubprogram);
  checks.SetKind(2, LiftRisk::kArcMode);
  EXPECT_EQ(checks.KindAt(0), LiftRisk::kPlain);
  EXPECT_EQ(checks.KindAt(1), LiftRisk::kFeedAcross);
  EXPECT_EQ(
      checks,
      (LiftChecks{{3, LiftRisk::kPlain}, {3, LiftRisk::kFeedAcross}, {200, LiftRisk::kArcMode}}));
  checks.Add(201, LiftRisk::kPlain);  // lines go on from the last one
  EXPECT_EQ(LiftLinesOf(checks), (std::vector<std::uint32_t>{3, 3, 200, 201}));
  EXPECT_EQ(CountKinds(checks), CountedOneByOne(ReadBack(checks)));  // counted as they change
  EXPECT_EQ(CountRisky(checks), 2u);
  EXPECT_EQ(RiskyOrdinals(checks), (std::vector<std::uint32_t>{1, 2}));
}

TEST(LiftChecks, TheRiskyOnesAndEachKindCounted) {
  const LiftChecks checks{{2, LiftRisk::kRapidAtDepth}, {4, LiftRisk::kPlain},
                          {9, LiftRisk::kPlain},        {9, LiftRisk::kRapidAtDepth},
                          {12, LiftRisk::kArcMode},     {15, LiftRisk::kPlain}};
  EXPECT_EQ(CountRisky(checks), 3u);
  EXPECT_EQ(RiskyOrdinals(checks), (std::vector<std::uint32_t>{0, 3, 4}));
  LiftKindCounts expected{};
  expected[static_cast<std::size_t>(LiftRisk::kPlain)] = 3;
  expected[static_cast<std::size_t>(LiftRisk::kRapidAtDepth)] = 2;
  expected[static_cast<std::size_t>(LiftRisk::kArcMode)] = 1;
  EXPECT_EQ(CountKinds(checks), expected);
  EXPECT_EQ(CountRisky(LiftChecks{}), 0u);
  EXPECT_TRUE(RiskyOrdinals(LiftChecks{{1, LiftRisk::kPlain}}).empty());
}

// Equal only with the same kinds on the same lines.
TEST(LiftChecks, Equality) {
  const LiftChecks checks{{1, LiftRisk::kPlain}, {7, LiftRisk::kToolChange}};
  EXPECT_EQ(checks, (LiftChecks{{1, LiftRisk::kPlain}, {7, LiftRisk::kToolChange}}));
  EXPECT_NE(checks, (LiftChecks{{1, LiftRisk::kPlain}, {8, LiftRisk::kToolChange}}));
  EXPECT_NE(checks, (LiftChecks{{1, LiftRisk::kPlain}, {7, LiftRisk::kStopAtDepth}}));
  EXPECT_NE(checks, (LiftChecks{{1, LiftRisk::kPlain}}));
}

}  // namespace
}  // namespace zarvel
