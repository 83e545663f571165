// The run of plain lines the lift check passes 64 bytes at a time, and the
// single plain lines it reads next to a lift, against the byte reader: every line the run takes
// must be one the reader reads as words of G0 to G3 and axes only, and the run's last G and Z must
// be the values the reader gives the last line that has them. Over the seed corpus, generated
// programs and random lines made to sit on the edge of plain.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_model_check.h"
#include "gcode_line_reader.h"
#include "nc_program_generator.h"
#include "plain_lines.h"
#include "test_support.h"

namespace zarvel {
namespace {

GcodeLine ReadLine(const unsigned char* p, const unsigned char* lineEnd) {
  GcodeLineReader reader;
  reader.Read(p, lineEnd);
  return reader.Finish();
}

bool SameNumber(const GcodeNumber& a, const GcodeNumber& b) {
  return a.ok == b.ok && a.point == b.point && (!a.ok || a.micro == b.micro);
}

using ScanFn = PlainLines (*)(const unsigned char*, const unsigned char*, const unsigned char*);

// Checks each run `scan` takes from each line start of `text`; the bytes the
// runs took.
std::size_t CheckRuns(const std::string& text, ScanFn scan) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = begin + text.size();
  std::size_t taken = 0;
  for (const unsigned char* p = begin; p < end;) {
    const PlainLines run = scan(p, end, end);
    const unsigned char* const runEnd = p + run.bytes;
    std::uint32_t lines = 0;
    bool words = false;
    std::vector<int> g;  // G codes of the run, in order
    const GcodeLine* lastZLine = nullptr;
    GcodeLine zLine;
    for (const unsigned char* q = p; q < runEnd; ++lines) {
      const auto* lf = static_cast<const unsigned char*>(std::memchr(q, '\n', runEnd - q));
      EXPECT_NE(lf, nullptr) << test::Printable(text);
      if (lf == nullptr) return taken;
      const GcodeLine line = ReadLine(q, lf);
      const std::string shown(reinterpret_cast<const char*>(q), lf - q);
      EXPECT_FALSE(line.unreadable || line.codeUnreadable || line.blockSkip || line.percent ||
                   line.gotoWord || line.loopWord)
          << test::Printable(shown);
      EXPECT_EQ(line.mCount, 0) << test::Printable(shown);
      EXPECT_FALSE(line.Has('S')) << test::Printable(shown);  // the speed is followed
      for (int i = 0; i < line.gCount; ++i) {
        EXPECT_TRUE(line.g[i] % 10 == 0 && line.g[i] <= 30) << test::Printable(shown);
        g.push_back(line.g[i] / 10);
      }
      words = words || line.letters != 0;
      if (line.Has('Z')) {
        zLine = line;
        lastZLine = &zLine;
      }
      q = lf + 1;
    }
    EXPECT_EQ(run.lines, lines);
    EXPECT_EQ(run.words, words);
    EXPECT_EQ(run.lastG != nullptr, !g.empty());
    if (run.lastG != nullptr && !g.empty()) {
      EXPECT_EQ(PlainMotion(run.lastG), g.back());
    }
    EXPECT_EQ(run.lastZ != nullptr, lastZLine != nullptr);
    if (run.lastZ != nullptr && lastZLine != nullptr) {
      EXPECT_TRUE(SameNumber(ReadCompactNumber(run.lastZ + 1, end), lastZLine->z))
          << test::Printable(text);
    }
    taken += run.bytes;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(runEnd, '\n', end - runEnd));
    p = lf == nullptr ? end : lf + 1;  // the line that stopped the run, read word by word
  }
  return taken;
}

// Lines near plain: moves with a byte or a word that makes them something else.
std::string EdgeLine(test::Random& random) {
  static const char* const kWords[] = {
      "X12.5",    "Y-3.",  "Z-0.25", "Z2.",        "F300.", "I-1.5", "J.5",
      "G0",       "G01",   "G02",    "G3",         "G4",    "G1.0",  "G-1",
      "G0000001", "M3",    "N10",    "Z1.0000001", "Z",     "X1.2.", "X--1",
      "X+.5",     "Z-.",   "x1.",    " ",          "(c)",   "#1",    "Z1234567890123.",
      "DO1",      "R5.",   "\r",     ".5",         "5",     "-",     "G17",
      "A90.",     "S8000",
  };
  std::string line;
  const std::size_t words = random.Below(12);
  for (std::size_t i = 0; i < words; ++i) {
    line += random.Chance(70) ? kWords[random.Below(9)] : kWords[random.Below(std::size(kWords))];
  }
  return line + (random.Chance(90) ? "\r\n" : "\n");
}

// The corpus, generated programs and lines on the edge of plain.
std::vector<std::string> Texts() {
  std::vector<std::string> texts = test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
  test::Random random(20261216);
  for (int i = 0; i < 300; ++i) {
    std::string lines;
    for (int n = 0; n < 200; ++n) lines += EdgeLine(random);
    texts.push_back(lines);
    texts.push_back(i % 3 == 0 ? test::GcodeSoup(random, random.Below(3000))
                               : test::CamLikeProgram(random, random.Below(300)));
  }
  return texts;
}

TEST(PlainLines, EveryRunReadsAsTheByteReaderReadsIt) {
  const std::vector<std::string> texts = Texts();
  std::size_t bytes = 0;
  std::size_t taken = 0;
  for (const std::string& text : texts) {
    bytes += text.size();
    taken += CheckRuns(text, ScanPlainLines);
  }
#if defined(__SSE2__)
  EXPECT_GT(taken, bytes / 4);  // the runs do take lines
#else
  EXPECT_EQ(taken, 0u);
#endif
}

// Each line ReadPlainLine takes, from each line start of each text, with
// the limit at its LF, one byte past it and at the end: the reader reads it
// as words of G0 to G3 and other letters but M only, with the same letters,
// the same last G and the same Z.
TEST(PlainLines, EveryLineReadPlainLineTakesReadsAsTheByteReaderReadsIt) {
  std::size_t lines = 0;
  std::size_t taken = 0;
  for (const std::string& text : Texts()) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = begin + text.size();
    for (const unsigned char* p = begin; p < end; ++lines) {
      const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
      const unsigned char* const next = lf == nullptr ? end : lf + 1;
      const std::string shown(reinterpret_cast<const char*>(p), next - p);
      PlainLine line;
      if (lf != nullptr) {
        EXPECT_FALSE(ReadPlainLine(p, lf, &line)) << test::Printable(shown);  // its LF unseen
      }
      if (!ReadPlainLine(p, end, &line)) {
        p = next;
        continue;
      }
      ++taken;
      PlainLine atLf;
      EXPECT_TRUE(ReadPlainLine(p, next, &atLf)) << test::Printable(shown);
      EXPECT_EQ(atLf.bytes, line.bytes);
      EXPECT_EQ(p + line.bytes, next) << test::Printable(shown);
      const GcodeLine read = ReadLine(p, lf);
      EXPECT_FALSE(read.unreadable || read.codeUnreadable || read.blockSkip || read.percent ||
                   read.gotoWord || read.loopWord)
          << test::Printable(shown);
      EXPECT_EQ(read.mCount, 0) << test::Printable(shown);
      EXPECT_FALSE(read.Has('S')) << test::Printable(shown);
      EXPECT_EQ(read.letters, line.letters) << test::Printable(shown);
      for (int i = 0; i < read.gCount; ++i) {
        EXPECT_TRUE(read.g[i] % 10 == 0 && read.g[i] <= 30) << test::Printable(shown);
      }
      EXPECT_EQ(line.motion, read.gCount == 0 ? -1 : read.g[read.gCount - 1] / 10)
          << test::Printable(shown);
      EXPECT_EQ(line.z != nullptr, read.Has('Z')) << test::Printable(shown);
      if (line.z != nullptr && read.Has('Z')) {
        EXPECT_TRUE(SameNumber(ReadCompactNumber(line.z + 1, end), read.z))
            << test::Printable(shown);
        EXPECT_TRUE(SameNumber(line.zNumber, read.z)) << test::Printable(shown);
      }
      p = next;
    }
  }
  EXPECT_GT(taken, lines / 4);  // most lines of a CAM program are plain
  EXPECT_LT(taken, lines);
}

TEST(PlainLines, StopsBeforeTheLimitAndTheLongLines) {
  const std::string text = test::Crlf({"X1.Y2.", "G01Z-1.F300.", "X3.Y4.", "X5.Y6.", "X7.Y8.",
                                       "X9.Y10.", "X11.Y12.", "X13.Y14.", "X15.Y16."});
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  const PlainLines limited = ScanPlainLines(p, p + 22, end);  // the 3rd line's LF is at 27
#if defined(__SSE2__)
  EXPECT_EQ(limited.bytes, 22u);  // two lines: the second's LF comes before the limit
  EXPECT_EQ(limited.lines, 2u);
  EXPECT_EQ(PlainMotion(limited.lastG), 1);
  EXPECT_EQ(ReadCompactNumber(limited.lastZ + 1, end).micro, -1000000);
#endif
  const std::string longLine = "X" + std::string(70, '1') + "\r\n" + text;
  const auto* q = reinterpret_cast<const unsigned char*>(longLine.data());
  EXPECT_EQ(ScanPlainLines(q, q + longLine.size(), q + longLine.size()).bytes, 0u);
  EXPECT_EQ(ScanPlainLines(p, end, p + 63).bytes, 0u);  // fewer than 64 bytes are read word by word
}

}  // namespace
}  // namespace zarvel
