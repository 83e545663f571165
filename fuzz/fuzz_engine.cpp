// libFuzzer target: every input is an NC program that goes through the real
// engine twice, the mapped working copy (analysis, marking of the lifts a
// default conversion removes, compacted atomic write) and the streaming path
// (every lift removed, then the risky ones kept; read in blocks of one
// byte, then in pieces of sizes drawn from the input), and through the
// reference model, in the apostrophe form and in one other lift form drawn
// from the input (so that the corpus and what grows from it cover every
// form); any difference aborts, and so does any report of the sanitizers
// built in.
// The diff of the conversion (StreamDiff, read in those pieces through
// blocks of a size drawn from the input), applied by the tests' own applier,
// must give the model's conversion, and nothing when there is none. Each
// lift's check must be the same read whole, read a byte at a time, and read
// in small blocks with helper threads beside the two stages.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diff_check.h"
#include "engine_model_check.h"
#include "stream_model_check.h"
#include "test_support.h"

namespace {

// Piece sizes that follow from the input, so that a crash replays as found.
std::vector<std::size_t> PiecesFor(std::string_view program) {
  std::uint64_t hash = 1469598103934665603u;
  for (char c : program) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  std::vector<std::size_t> pieces;
  for (int i = 0; i < 6; ++i, hash >>= 9) pieces.push_back(1 + (hash & 0x1FF) % (i % 2 ? 7 : 300));
  return pieces;
}

void FailOn(const std::string& diff, std::string_view program, const char* what) {
  if (diff.empty()) return;
  std::fprintf(stderr, "%s differ on %s:\n%s", what, zarvel::test::Printable(program).c_str(),
               diff.c_str());
  std::abort();
}

// Read whole, the check passes runs of plain lines by its shortcuts; read a
// byte at a time, they have almost never a whole line to pass, and the lines
// are read word by word; read in blocks of the first piece's size, lines
// and lifts fall across blocks anywhere. Each lift must get the same kind.
std::string CompareChecksReadWholeAndByByte(std::string_view program, std::size_t block) {
  const std::optional<zarvel::LiftChecks> whole = zarvel::test::ChecksIn(program, 1 << 16);
  const std::optional<zarvel::LiftChecks> byByte = zarvel::test::ChecksIn(program, 1);
  const std::optional<zarvel::LiftChecks> inBlocks = zarvel::test::ChecksIn(program, block);
  if (!whole || !byByte || !inBlocks) std::abort();
  const bool sameDecisions =
      whole->Decisions() == byByte->Decisions() && whole->Decisions() == inBlocks->Decisions();
  if (*whole == *byByte && *whole == *inBlocks && sameDecisions) return {};
  std::ostringstream text;
  text << "read whole: ";
  zarvel::PrintTo(*whole, &text);
  text << "\nread a byte at a time: ";
  zarvel::PrintTo(*byByte, &text);
  text << "\nread in blocks of " << block << ": ";
  zarvel::PrintTo(*inBlocks, &text);
  text << "\n";
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zarvel::test::TempDir dir(zarvel::test::TempDir::kMemory);  // once per process
  const std::string_view program(reinterpret_cast<const char*>(data), size);
  FailOn(zarvel::test::CompareEngineWithModel(dir.Path(), program), program,
         "mapped engine and model");
  FailOn(zarvel::test::CompareStreamWithModel(program, {1}, 4096), program,
         "stream (1-byte blocks) and model");
  const std::vector<std::size_t> pieces = PiecesFor(program);
  FailOn(zarvel::test::CompareStreamWithModel(program, pieces, 4096), program,
         "stream (pieces) and model");
  FailOn(zarvel::test::CheckDiffAppliesToConversion(program, pieces, 1 + pieces[0] % 64), program,
         "diff (pieces) and model");
  FailOn(CompareChecksReadWholeAndByByte(program, pieces[0]), program,
         "the checks read whole, a byte at a time and in blocks");
  return 0;
}
