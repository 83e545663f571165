// Why no lift was found: the same answer whatever the pieces the program is
// read in (lines looked at where they stand, or carried across reads), and
// the answer each near miss calls for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "nc_program_generator.h"
#include "test_support.h"
#include "zero_lift_hint.h"

namespace zarvel {
namespace {

ZeroLiftHint HintOf(const std::string& program, std::size_t piece = 0) {
  return FindZeroLiftHint(ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()),
                                         program.size(), piece));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(ZeroLiftHint, TheSameForEveryPieceSize) {
  std::vector<std::string> programs = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  test::Random random(20261216);
  for (int i = 0; i < 60; ++i) programs.push_back(test::CamLikeProgram(random, random.Below(300)));
  const std::size_t count = programs.size();
  for (std::size_t i = 0; i < count; ++i) {  // near misses, and lines longer than are looked at
    programs.push_back(Replaced(programs[i], "\r\n", "\n"));
    programs.push_back(Replaced(programs[i], "G00Z", "G0Z"));
    programs.push_back(Replaced(programs[i], "G00Z", "G00 Z"));
    programs.push_back(Replaced(programs[i], "\r\nZ", "(" + std::string(300, 'c') + ")\r\nZ"));
  }
  std::size_t hints = 0;
  for (const std::string& program : programs) {
    const ZeroLiftHint whole = HintOf(program);
    hints += whole.kind != ZeroLiftHint::kNone ? 1 : 0;
    for (std::size_t piece : {1, 7, 255, 256, 257}) {
      const ZeroLiftHint pieces = HintOf(program, piece);
      EXPECT_EQ(pieces.kind, whole.kind) << test::Printable(program) << "\npieces of " << piece;
      EXPECT_EQ(pieces.firstHeight, whole.firstHeight);
      EXPECT_EQ(pieces.liftHeight, whole.liftHeight);
    }
  }
  EXPECT_GT(hints, count);  // the near misses are told
}

TEST(ZeroLiftHint, TellsEachNearMiss) {
  const std::string lifts = test::Crlf({"G00Z50.", "X1.Y1.", "G00Z50.", "Z2.", "G01Z-1.F100."});
  EXPECT_EQ(HintOf(Replaced(lifts, "\r\n", "\n")).kind, ZeroLiftHint::kLoneLf);
  EXPECT_EQ(HintOf(Replaced(lifts, "G00Z", "G0Z")).kind, ZeroLiftHint::kG0Z);
  EXPECT_EQ(HintOf(Replaced(lifts, "G00Z", "G00 Z")).kind, ZeroLiftHint::kBlank);
  const ZeroLiftHint other =
      HintOf(test::Crlf({"G00Z100.", "X1.Y1.", "G00Z50.", "Z2.", "G01Z-1.F100."}));
  EXPECT_EQ(other.kind, ZeroLiftHint::kOtherHeight);
  EXPECT_EQ(other.firstHeight, "100.");
  EXPECT_EQ(other.liftHeight, "50.");
  EXPECT_EQ(HintOf(test::Crlf({"G01X1.Y1.", "G01Z-1."})).kind, ZeroLiftHint::kNone);
}

// Past the first G00Z and a CR LF only Z lines and the lines before them
// count, and blocks without a Z line are passed at once: a near miss after
// megabytes of other lines is still told, whichever line comes before its Z
// line, also when that line is a block's last.
TEST(ZeroLiftHint, ANearMissAfterManyLines) {
  std::string body;
  for (int i = 0; i < 200000; ++i) body += "X1.Y" + std::to_string(i % 97) + ".\r\n";
  const std::string start = "G00Z100.\r\n";
  const std::string miss = "G00Z50.\r\nZ2.\r\n";
  for (std::size_t shift : {0, 1, 5, 9}) {
    const std::string program = start + body.substr(shift) + miss + "X1.\r\n";
    for (std::size_t piece : {0, 4096, 65536}) {
      const ZeroLiftHint hint = HintOf(program, piece);
      EXPECT_EQ(hint.kind, ZeroLiftHint::kOtherHeight) << shift << " " << piece;
      EXPECT_EQ(hint.liftHeight, "50.") << shift << " " << piece;
    }
    EXPECT_EQ(HintOf(start + body.substr(shift) + "Z2.\r\n").kind, ZeroLiftHint::kNone);
  }
}

}  // namespace
}  // namespace zarvel
