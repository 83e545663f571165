/*
 * Checks that a program read in pieces gives the same result however the pieces fall. The finder
 * is compared with std::string::find, and the whole scan with the reference model through
 * CompareStreamWithModel, which returns an empty text when both agree. Block and buffer sizes are
 * varied separately. The last tests call StreamConvert itself to watch it cut written output back
 * and report failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_model_check.h"
#include "nc_program_generator.h"
#include "reference_model.h"
#include "stream_convert.h"
#include "stream_finder.h"
#include "stream_io.h"
#include "stream_model_check.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;

std::vector<std::string> SeedPrograms() {
  return test::ProgramsIn(ZARVEL_SOURCE_DIR "/tests/data/corpus");
}

// Random piece sizes, mostly small so that every kind of match straddles.
std::vector<std::size_t> RandomPieces(test::Random& random, std::size_t largest) {
  std::vector<std::size_t> pieces(1 + random.Below(16));
  for (std::size_t& piece : pieces) {
    // The 1 + keeps a piece from being empty. The caller passes the program's length plus one as
    // the bound, so it is at least 1 even for an empty program.
    piece = 1 + (random.OneIn(4) ? random.Below(largest) : random.Below(8));
  }
  return pieces;
}

TEST(StreamFinder, FindsEveryMatchWhereverTheBlocksSplit) {
  const std::string data = "aabaabaab" + std::string(300, 'x') + "aab";
  // Some patterns overlap themselves in the data: aabaab starts at 0 and at 3, and the 260-byte
  // run of x fits into the 300 at 41 places, 9 to 49.
  const std::vector<std::string> patterns = {"a", "ab", "aab", "aabaab",
                                             "x" + std::string(259, 'x')};
  for (const std::string& pattern : patterns) {
    std::vector<StreamPos> expected;
    for (std::size_t p = data.find(pattern); p != std::string::npos;
         p = data.find(pattern, p + 1)) {
      expected.push_back(p);
    }
    for (std::size_t block = 1; block <= data.size(); ++block) {
      // The second argument is the first position that may be reported, so aab, which stands at 0,
      // 3, 6 and 309, must come out as 3, 6 and 309.
      StreamFinder finder(pattern, 1);
      std::vector<StreamPos> found;
      for (std::size_t at = 0; at < data.size(); at += block) {
        const std::size_t size = std::min(block, data.size() - at);
        // Each block is passed with its offset in the whole data, so the positions found count
        // from the start of the stream, even for a match begun in an earlier block.
        finder.Feed(reinterpret_cast<const unsigned char*>(data.data()) + at, size, at,
                    [&found](StreamPos pos) {
                      found.push_back(pos);
                      return true;
                    });
      }
      std::vector<StreamPos> fromOne;
      for (StreamPos p : expected) {
        if (p >= 1) fromOne.push_back(p);
      }
      ASSERT_EQ(found, fromOne) << pattern.size() << "-byte pattern, blocks of " << block;
    }
  }
}

TEST(StreamFinder, RefusesPatternsLongerThanTheLimit) {
  const std::string pattern(StreamFinder::kMaxPattern + 1, 'x');
  // The data holds nothing but x, so a finder that shortened the pattern to fit instead of
  // refusing it would report a match.
  const std::string data(400, 'x');
  StreamFinder finder(pattern, 0);
  bool found = false;
  finder.Feed(reinterpret_cast<const unsigned char*>(data.data()), data.size(), 0,
              [&found](StreamPos) { return found = true; });
  EXPECT_FALSE(found);
}

// Every seed program read in blocks of every size from one byte up to its
// whole length: each match of every kind straddles a block end somewhere.
TEST(StreamAgainstModel, SeedCorpusInBlocksOfEverySize) {
  const std::vector<std::string> programs = SeedPrograms();
  ASSERT_FALSE(programs.empty());
  for (const std::string& program : programs) {
    for (std::size_t block = 1; block <= program.size() + 1; ++block) {
      const std::string diff = test::CompareStreamWithModel(program, {block}, 4096);
      ASSERT_EQ(diff, "") << test::Printable(program) << "\nblocks of " << block;
    }
  }
}

// The buffer itself small as well: what is held between blocks.
TEST(StreamAgainstModel, SeedCorpusThroughSmallBuffers) {
  for (const std::string& program : SeedPrograms()) {
    // 259, 260 and 261 lie around the longest lift pattern the model accepts, 260 bytes.
    for (std::size_t buffer : {1, 2, 3, 4, 7, 64, 259, 260, 261}) {
      const std::string diff = test::CompareStreamWithModel(program, {program.size()}, buffer);
      ASSERT_EQ(diff, "") << test::Printable(program) << "\nbuffer of " << buffer;
    }
  }
}

TEST(StreamAgainstModel, PseudoRandomProgramsInRandomPieces) {
  test::Random random(20250214);
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::string program = i % 2 ? test::GcodeSoup(random, random.Below(400))
                                      : test::CamLikeProgram(random, random.Below(60));
    const std::vector<std::size_t> pieces = RandomPieces(random, program.size() + 1);
    const std::string diff = test::CompareStreamWithModel(program, pieces, 4096);
    ASSERT_EQ(diff, "") << test::Printable(program, 2000);
  }
}

// Programs of a few megabytes: blocks larger than the scanner's slice, and
// pieces that end anywhere within them.
TEST(StreamAgainstModel, LargeProgramsInLargeBlocks) {
  test::Random random(7);
  for (int i = 0; i < 3; ++i) {
    std::string program = test::CamLikeProgram(random, 90000);
    if (i == 1) program = test::GcodeSoup(random, 3 << 20);
    // Each piece is smaller than the 3 MiB buffer passed below, so it fits whole; the 3-byte piece
    // puts two block ends close together.
    const std::vector<std::size_t> pieces = {(1u << 20) + 7, 3, 999999, 2u << 20};
    EXPECT_EQ(test::CompareStreamWithModel(program, pieces, 3 << 20), "") << "program " << i;
  }
}

// A tool comment that stays open for megabytes: its bytes are written out
// rather than held, and cut off again where it closes after all.
TEST(StreamConvert, WritesAnOpenToolRunOutAndCutsItOffAgain) {
  std::string lines;
  // Comes to 2,488,890 bytes, well over the hold limit of 1,048,576 set below, and has no closing
  // bracket, so the run is still open when the limit is passed.
  for (int i = 0; i < 100000; ++i) lines += Crlf({"G00Z50.", "Z2.", "G01X" + std::to_string(i)});
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "closes" : "stays open");
    const std::string program =
        Crlf({"X1.", "G00Z50."}) + "T0 (" + lines + (closes ? ")\r\nX2.\r\n" : "X2.\r\n");
    const test::model::Analysis analysis = test::model::Analyse(program);
    const test::model::Conversion expected = test::model::Convert(program, analysis, true, "P");
    std::string output;
    int cuts = 0;
    StreamConvertOptions options;
    options.blockSize = 64 << 10;
    options.holdLimit = 1 << 20;
    // Shrinks the output to the size asked for; as the writer appends, later bytes follow straight
    // on from the cut.
    options.truncate = [&](std::uint64_t size) {
      ++cuts;
      output.resize(static_cast<std::size_t>(size));
      return true;
    };
    const WriteFn write = test::AppendTo(&output);
    StreamConversion result;
    ASSERT_TRUE(StreamConvert(
        ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()), program.size()),
        write, options, &result));
    EXPECT_EQ(cuts, closes ? 1 : 0);
    EXPECT_EQ(result.toolParamRemoved, closes);
    // Counts what remains after the cut, not all that was handed to the writer.
    EXPECT_EQ(result.bytesWritten, output.size());
    EXPECT_TRUE(output == expected.program) << test::Printable(output) << "\n"
                                            << test::Printable(expected.program);
  }
}

TEST(StreamConvert, ReportsAFailedReadOrWrite) {
  const std::string program = Crlf({"T0 (D6)", "G00Z50.", "Z2.", "X1."});
  struct Case {
    const char* name;
    int failingRead;  // the call that fails, 0 for none
    int failingWrite;
    StreamFailure failure;
  };
  const Case cases[] = {
      {"first read", 1, 0, StreamFailure::kRead},
      {"a later read", 3, 0, StreamFailure::kRead},
      {"the write", 0, 1, StreamFailure::kWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    int writes = 0;
    // At most 4 bytes a read, so the 28-byte program needs at least seven reads and the third
    // fails after 8 bytes.
    const ReadFn memory =
        ReadFromMemory(reinterpret_cast<const unsigned char*>(program.data()), program.size(), 4);
    const ReadFn read = [&](unsigned char* buffer, std::size_t capacity, std::size_t* got) {
      // Counting starts at 1, so 0 matches no call. The failing call does not reach the memory
      // reader and leaves got untouched.
      return ++reads != c.failingRead && memory(buffer, capacity, got);
    };
    const WriteFn write = [&](const unsigned char*, std::size_t) {
      return ++writes != c.failingWrite;
    };
    StreamConversion result;
    EXPECT_FALSE(StreamConvert(read, write, StreamConvertOptions{}, &result));
    EXPECT_EQ(result.failure, c.failure);
  }
}

}  // namespace
}  // namespace zarvel
