// The runs of plain lines the scanning stage finds ahead of the check, slice
// by slice: each starts a line and ends after an LF, holds no lift's start,
// knows the number of the line after it and the last Z, G and word in it,
// whatever the slices and whichever of them were passed without a look; each
// slice's runs are found knowing only whether it starts a line, and
// numbered from the LFs of the slices before it. The check's use of them is
// checked against the reading without them in lift_check_test (every block size).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_model_check.h"
#include "nc_program_generator.h"
#include "nc_scanner.h"
#include "plain_runs.h"
#include "test_support.h"

namespace zarvel {
namespace {

class LiftStarts final : public ScanSink {
 public:
  void OnLift(StreamPos pos) override { lifts.push_back(pos); }
  void OnToolRun(StreamPos, StreamPos) override {}
  std::vector<StreamPos> lifts;
};

std::vector<StreamPos> LiftsOf(const std::string& program) {
  LiftStarts sink;
  NcScanner scanner(ScanOptions{}, &sink);
  scanner.Feed(reinterpret_cast<const unsigned char*>(program.data()), program.size());
  scanner.Finish();
  return sink.lifts;
}

// The last byte in [begin, end) that `is` says yes to; kNoPos without one.
template <typename Is>
StreamPos LastOf(const std::string& text, StreamPos begin, StreamPos end, Is is) {
  for (StreamPos pos = end; pos > begin; --pos) {
    if (is(static_cast<unsigned char>(text[pos - 1]))) return pos - 1;
  }
  return kNoPos;
}

// Checks every run found in `program` read in slices of `slice` bytes, each
// `skip`th slice passed without a look for runs (0: none), as the scanning
// stage does when the check keeps up; the bytes the runs hold.
std::size_t CheckRuns(const std::string& program, std::size_t slice, std::size_t skip) {
  const std::vector<StreamPos> lifts = LiftsOf(program);
  const auto* data = reinterpret_cast<const unsigned char*>(program.data());
  std::size_t held = 0;
  std::uint32_t line = 1;  // the line the slice starts in, as the check's queue numbers them
  for (std::size_t offset = 0; offset < program.size(); offset += slice) {
    const std::size_t size = std::min(slice, program.size() - offset);
    const auto slicedLines = std::count(data + offset, data + offset + size, '\n');
    if (skip != 0 && offset / slice % skip == skip - 1) {
      const PlainRunBatch counted = CountedSlice(data + offset, size);
      EXPECT_EQ(counted.Size(), 0u);
      EXPECT_EQ(counted.Lines(), static_cast<std::uint32_t>(slicedLines));
      line += counted.Lines();
      continue;
    }
    const bool atLineStart = offset == 0 || program[offset - 1] == '\n';
    PlainRunBatch batch = FindPlainRuns(data + offset, size, offset, atLineStart, lifts);
    EXPECT_EQ(batch.Lines(), static_cast<std::uint32_t>(slicedLines));
    batch.NumberFrom(line);
    line += batch.Lines();
    for (std::size_t i = 0; i < batch.Size(); ++i) {
      const PlainRun run = batch.Run(i);
      const std::string shown = test::Printable(program.substr(run.begin, run.end - run.begin));
      EXPECT_LT(run.begin, run.end);
      EXPECT_GE(run.begin, offset);
      EXPECT_LE(run.end, offset + size);
      EXPECT_TRUE(run.begin == 0 || program[run.begin - 1] == '\n') << shown;
      EXPECT_EQ(program[run.end - 1], '\n') << shown;
      const auto lines = std::count(program.begin(), program.begin() + run.end, '\n');
      EXPECT_EQ(run.endLine, static_cast<std::uint32_t>(lines + 1)) << shown;
      const auto lift = std::lower_bound(lifts.begin(), lifts.end(), run.begin);
      EXPECT_TRUE(lift == lifts.end() || *lift >= run.end) << "a lift inside: " << shown;
      EXPECT_EQ(run.lastZ,
                LastOf(program, run.begin, run.end, [](unsigned char c) { return c == 'Z'; }))
          << shown;
      EXPECT_EQ(run.lastG,
                LastOf(program, run.begin, run.end, [](unsigned char c) { return c == 'G'; }))
          << shown;
      EXPECT_EQ(run.lastLetter, LastOf(program, run.begin, run.end,
                                       [](unsigned char c) { return c >= 'A' && c <= 'Z'; }))
          << shown;
      held += run.end - run.begin;
    }
  }
  return held;
}

// The lines next to the lifts read ahead in slices of `slice` bytes: each a
// lift's Z line or the line right after one, whole in its slice and ending
// before the next lift, read as ReadPlainLine reads it where it stands, and
// handed back by the check's queue only where its LF comes within the room
// asked for. The lines read ahead.
std::size_t CheckNearLiftLines(const std::string& program, std::size_t slice) {
  LiftStarts sink;
  NcScanner scanner(ScanOptions{}, &sink);
  const auto* data = reinterpret_cast<const unsigned char*>(program.data());
  scanner.Feed(data, program.size());
  scanner.Finish();
  const std::vector<StreamPos>& lifts = sink.lifts;
  const std::size_t length = scanner.LiftLength();
  std::size_t read = 0;
  PlainRunQueue queue;
  for (std::size_t offset = 0; offset < program.size(); offset += slice) {
    const std::size_t size = std::min(slice, program.size() - offset);
    PlainRunBatch batch(offset);
    AddNearLiftLines(data + offset, size, offset, lifts, length, &batch);
    const std::vector<NearLiftLine> lines = batch.NearLiftLines();
    queue.Add(std::move(batch));
    for (const NearLiftLine& near : lines) {
      const std::string shown = test::Printable(program.substr(near.begin, near.bytes));
      EXPECT_GE(near.begin, offset);
      EXPECT_LE(near.begin + near.bytes, offset + size) << shown;
      const auto after = std::upper_bound(lifts.begin(), lifts.end(), near.begin);
      if (after == lifts.begin()) {
        ADD_FAILURE() << "before every lift: " << shown;
        continue;
      }
      const StreamPos zLine = after[-1] + length - 1;
      EXPECT_TRUE(near.begin == zLine || near.begin == program.find('\n', zLine) + 1) << shown;
      EXPECT_TRUE(after == lifts.end() || near.begin + near.bytes <= *after) << shown;
      PlainLine where;
      EXPECT_TRUE(ReadPlainLine(data + near.begin, data + program.size(), &where)) << shown;
      PlainLine ahead;
      EXPECT_FALSE(queue.NearLiftLineAt(near.begin, data + near.begin, near.bytes - 1, &ahead));
      EXPECT_TRUE(queue.NearLiftLineAt(near.begin, data + near.begin, near.bytes, &ahead));
      EXPECT_EQ(ahead.bytes, where.bytes) << shown;
      EXPECT_EQ(ahead.letters, where.letters) << shown;
      EXPECT_EQ(ahead.motion, where.motion) << shown;
      EXPECT_EQ(ahead.z, where.z) << shown;
      EXPECT_TRUE(ahead.zNumber.micro == where.zNumber.micro &&
                  ahead.zNumber.ok == where.zNumber.ok &&
                  ahead.zNumber.point == where.zNumber.point)
          << shown;
      ++read;
    }
  }
  return read;
}

// And the lines next to the lifts read ahead in the same slices.
TEST(PlainRuns, StartLinesHoldNoLiftAndKnowTheirLastWordsInSlicesOfAnySize) {
  test::Random random(20261216);
  std::size_t bytes = 0;
  std::size_t held = 0;  // in slices of 4 KiB
  std::size_t lifts = 0;
  std::size_t readAhead = 0;  // in slices of 4 KiB
  for (int i = 0; i < 40; ++i) {
    const std::string program = test::CamLikeProgram(random, 20 + random.Below(200));
    bytes += program.size();
    lifts += LiftsOf(program).size();
    for (std::size_t slice : {63, 64, 100, 4096, 1 << 20}) {
      const std::size_t inRuns = CheckRuns(program, slice, 0);
      const std::size_t nearLifts = CheckNearLiftLines(program, slice);
      if (slice == 4096) {
        held += inRuns;
        readAhead += nearLifts;
      }
      for (std::size_t skip : {2, 3}) CheckRuns(program, slice, skip);
    }
  }
  EXPECT_GT(held, bytes / 4) << held << " of " << bytes;  // many of the lines are plain
  EXPECT_GT(readAhead, lifts);  // most lifts' Z lines and the lines after them
}

}  // namespace
}  // namespace zarvel
