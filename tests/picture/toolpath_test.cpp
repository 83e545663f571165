// The toolpath as the check's reader reads it: where the tool goes, its
// height along the program, each lift where it stands, and a bounded size
// whatever the program's.

#include <gtest/gtest.h>

#include <cmath>

#include "picture_layout.h"
#include "stream_analyse.h"
#include "svg_picture.h"
#include "test_support.h"
#include "toolpath.h"

namespace zarvel {
namespace {

using test::Crlf;

// The checks of `program`, and its toolpath read in blocks of `block`.
Toolpath Read(const std::string& program, bool removeRisky, std::size_t block = 1 << 20) {
  const std::optional<LiftChecks> checks = test::ChecksIn(program);
  EXPECT_TRUE(checks);
  ToolpathRecorder recorder(*checks, removeRisky);
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  for (std::size_t at = 0; at < program.size(); at += block) {
    recorder.Feed(bytes + at, std::min(block, program.size() - at));
  }
  return recorder.Finish();
}

TEST(FindXYTest, ReadsTheWordsAsTheReaderDoes) {
  const struct {
    const char* line;
    bool xOk;
    double x;
    bool yOk;
    double y;
  } cases[] = {
      {"G01X10.5Y-2.", true, 10.5, true, -2},
      {"g1 x 1 0 . 5 y2", true, 10.5, true, 2},
      {"G01(X99.)Y3.", false, 0, true, 3},
      {"G01X1.;Y5.", true, 1, false, 0},
      {"G01X1.'Y5.", true, 1, false, 0},
      {"Z-1.F300", false, 0, false, 0},
      {"X", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto* p = reinterpret_cast<const unsigned char*>(c.line);
    GcodeNumber x, y;
    FindXY(p, p + std::strlen(c.line), &x, &y);
    EXPECT_EQ(x.ok, c.xOk);
    EXPECT_EQ(y.ok, c.yOk);
    if (c.xOk) {
      EXPECT_EQ(x.micro, static_cast<std::int64_t>(c.x * 1e6));
    }
    if (c.yOk) {
      EXPECT_EQ(y.micro, static_cast<std::int64_t>(c.y * 1e6));
    }
  }
}

TEST(ToolpathTest, FollowsTheMovesAndPlacesEachLift) {
  // Lift 1 (line 4) feeds across at depth: kept. Lift 2 (line 8) plunges.
  const std::string program = Crlf({"G90G00X0.Y0.", "G00Z50.", "G01Z-1.F100", "G00Z50.", "Z2.",
                                    "G01X10.", "G91Y5.", "G90G00Z50.", "Z2.", "Z-1.", "M30"});
  for (const std::size_t block : {std::size_t{1 << 20}, std::size_t{3}}) {
    SCOPED_TRACE(block);
    const Toolpath t = Read(program, false, block);
    EXPECT_EQ(t.lines, 11u);
    ASSERT_EQ(t.path.size(), 3u);  // X0 Y0, then X10 (feed), then Y5 more (G91)
    EXPECT_TRUE(t.path[0].rapid);
    EXPECT_FALSE(t.path[1].rapid);
    EXPECT_FLOAT_EQ(t.path[1].x, 10);
    EXPECT_FLOAT_EQ(t.path[2].y, 5);
    EXPECT_FLOAT_EQ(t.minX, 0);
    EXPECT_FLOAT_EQ(t.maxX, 10);
    EXPECT_FLOAT_EQ(t.minZ, -1);
    EXPECT_FLOAT_EQ(t.maxZ, 50);
    ASSERT_EQ(t.kept.size(), 1u);
    EXPECT_EQ(t.kept[0].line, 4u);
    EXPECT_EQ(t.kept[0].kind, LiftRisk::kFeedAcross);
    EXPECT_FLOAT_EQ(t.kept[0].zBefore, -1);
    EXPECT_FLOAT_EQ(t.kept[0].zSafe, 50);
    ASSERT_EQ(t.removed.size(), 1u);
    EXPECT_EQ(t.removed[0].line, 8u);
    EXPECT_FLOAT_EQ(t.removed[0].x, 10);
    EXPECT_FLOAT_EQ(t.removed[0].y, 5);
  }
  // --risky=remove: both go.
  const Toolpath all = Read(program, true);
  EXPECT_EQ(all.keptCount, 0u);
  EXPECT_EQ(all.removedCount, 2u);
}

// Arcs in the XY plane are drawn along the arc, by their centre or their
// radius, a full circle too; every point lies on the circle.
TEST(ToolpathTest, ArcsFollowTheirCircle) {
  const struct {
    const char* arc;
    float minX, maxX, minY, maxY;
  } cases[] = {
      {"G02X20.Y0.I10.J0.", 0, 20, 0, 10},     // clockwise over the top
      {"G03X20.Y0.I10.J0.", 0, 20, -10, 0},    // counter-clockwise under it
      {"G03X20.Y0.R10.", 0, 20, -10, 0},       // half a circle by its radius
      {"G03X10.Y10.R-10.", 0, 20, -10, 10},    // three quarters: the centre at X10 Y0
      {"G02I10.", 0, 20, -10, 10},             // a full circle from its centre alone
      {"G91G02X20.Y0.I10.J0.", 0, 20, 0, 10},  // incremental, the same arc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arc);
    const Toolpath t = Read(Crlf({"G90G17G00X0.Y0.", "G01Z-1.F100", c.arc, "M30"}), false);
    EXPECT_NEAR(t.minX, c.minX, 0.05);
    EXPECT_NEAR(t.maxX, c.maxX, 0.05);
    EXPECT_NEAR(t.minY, c.minY, 0.05);
    EXPECT_NEAR(t.maxY, c.maxY, 0.05);
    ASSERT_GT(t.path.size(), 3u);
    for (std::size_t k = 1; k < t.path.size(); ++k) {
      EXPECT_NEAR(std::hypot(t.path[k].x - 10, t.path[k].y), 10, 0.01) << k;
      EXPECT_FALSE(t.path[k].rapid);
    }
  }
  // Another plane, or an arc whose start is not known, stays a straight move.
  const Toolpath xz = Read(Crlf({"G90G18G00X0.Y0.", "G02X20.Y0.I10.K0.", "M30"}), false);
  EXPECT_EQ(xz.path.size(), 2u);
}

TEST(ToolpathTest, ALargeProgramIsThinnedToABoundedSize) {
  // 40,000 lifts among 400,000 lines, each move somewhere new.
  std::string program = "G00Z50.\r\n";
  for (int i = 0; i < 40000; ++i) {
    program += "G00Z50.\r\nZ2.\r\nG01Z-1.F300\r\n";
    for (int k = 0; k < 7; ++k) {
      program +=
          "X" + std::to_string((i * 7 + k) % 997) + "." + "Y" + std::to_string(i % 991) + ".\r\n";
    }
  }
  const Toolpath t = Read(program, false);
  EXPECT_EQ(t.lines, 400001u);
  EXPECT_EQ(t.removedCount, 40000u);
  EXPECT_LE(t.path.size(), kMaxPathPoints);
  EXPECT_GT(t.path.size(), 1000u);  // thinned, not emptied
  EXPECT_LE(t.heights.size(), kMaxHeightColumns);
  EXPECT_LE(t.removed.size(), kMaxRemovedMarks);
  EXPECT_GE(t.removed.size(), kMaxRemovedMarks / 2);
  EXPECT_FLOAT_EQ(t.maxX, 996);
  EXPECT_FLOAT_EQ(t.maxY, 990);
}

TEST(PictureLayoutTest, KeptLiftsAreRedAndNamedRemovedOnesGreen) {
  const std::string program = Crlf({"G90G00X0.Y0.", "G00Z50.", "G01Z-1.F100", "G00Z50.", "Z2.",
                                    "G01X10.", "G00Z50.", "Z2.", "Z-1.", "M30"});
  const Drawing d = LayoutPicture(Read(program, false), "a <b>.nc", PictureWords{});
  const std::string svg = DrawingAsSvg(d);
  EXPECT_NE(svg.find("<circle cx=\"40.0\""), std::string::npos) << svg;  // the kept one at X0
  EXPECT_NE(svg.find("fill=\"#d7191e\""), std::string::npos);            // red
  EXPECT_NE(svg.find("fill=\"#009646\""), std::string::npos);            // green
  EXPECT_NE(svg.find(">4</text>"), std::string::npos);                   // its line
  EXPECT_EQ(svg.find(">7</text>"), std::string::npos);                   // removed: not named
  EXPECT_NE(svg.find(">a &lt;b&gt;.nc</text>"), std::string::npos);      // the title, escaped
  EXPECT_NE(svg.find("kept risky lifts: 1"), std::string::npos);
  EXPECT_NE(svg.find("removed lifts: 1"), std::string::npos);
}

}  // namespace
}  // namespace zarvel
