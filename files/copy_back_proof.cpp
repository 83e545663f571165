#include "copy_back_proof.h"

#include <algorithm>
#include <vector>

namespace zarvel {
namespace {

constexpr std::size_t kBlock = 256 * kCopyBackPage;

// Reads `size` bytes from `offset` of a file `fileSize` long; what lies
// beyond its end is left out (*got is shorter).
bool ReadBlock(const ReadAtFn& read, std::uint64_t fileSize, std::uint64_t offset, std::size_t size,
               std::vector<unsigned char>* block) {
  block->clear();
  if (offset >= fileSize) return true;
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, fileSize - offset));
  block->resize(want);
  std::size_t done = 0;
  while (done < want) {
    std::size_t got = 0;
    if (!read(offset + done, block->data() + done, want - done, &got)) return false;
    if (got == 0) break;
    done += got;
  }
  block->resize(done);
  return done == want;
}

// Whether one page of the program is the conversion's bytes up to some
// point and the original's from there on.
bool PageIsAMix(const unsigned char* program, std::size_t size,
                const std::vector<unsigned char>& converted,
                const std::vector<unsigned char>& original, std::size_t at) {
  std::size_t i = 0;
  while (i < size && at + i < converted.size() && program[i] == converted[at + i]) ++i;
  for (; i < size; ++i) {
    if (at + i >= original.size() || program[i] != original[at + i]) return false;
  }
  return true;
}

}  // namespace

bool IsLeftByACopyBack(const CopyBackFiles& files) {
  const std::uint64_t longest = std::max(files.originalSize, files.convertedSize);
  const bool sizeFits = files.programSize == files.convertedSize ||
                        (files.programSize >= files.originalSize && files.programSize <= longest);
  if (!sizeFits) return false;
  std::vector<unsigned char> program;
  std::vector<unsigned char> original;
  std::vector<unsigned char> converted;
  for (std::uint64_t offset = 0; offset < files.programSize; offset += kBlock) {
    if (!ReadBlock(files.program, files.programSize, offset, kBlock, &program) ||
        !ReadBlock(files.original, files.originalSize, offset, kBlock, &original) ||
        !ReadBlock(files.converted, files.convertedSize, offset, kBlock, &converted)) {
      return false;
    }
    if (program.empty()) return false;  // shorter than it said
    for (std::size_t at = 0; at < program.size(); at += kCopyBackPage) {
      const std::size_t size = std::min(kCopyBackPage, program.size() - at);
      if (!PageIsAMix(program.data() + at, size, converted, original, at)) return false;
    }
  }
  return true;
}

}  // namespace zarvel
