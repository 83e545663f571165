#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compaction.h"

namespace zarvel {
namespace {

std::string Kept(const std::string& in) {
  std::string out;
  for (char c : in) {
    if (static_cast<unsigned char>(c) != kMarkByte) out += c;
  }
  return out;
}

// Every length around the blocks CopyKept copies whole, with no mark, one
// mark or two anywhere: the blocks with marks, and the last bytes copied
// whole over earlier output.
TEST(CopyKept, KeepsEveryByteButTheMarks) {
  for (std::size_t size = 0; size <= 70; ++size) {
    std::string in;
    for (std::size_t i = 0; i < size; ++i) in += static_cast<char>('a' + i % 26);
    std::vector<std::string> inputs = {in};
    for (std::size_t a = 0; a < size; ++a) {
      for (std::size_t b = a; b < size; b += 7) {
        std::string marked = in;
        marked[a] = marked[b] = static_cast<char>(kMarkByte);
        inputs.push_back(marked);
      }
    }
    for (const std::string& input : inputs) {
      std::vector<unsigned char> out(size + 1, '#');
      const std::size_t kept =
          CopyKept(out.data(), reinterpret_cast<const unsigned char*>(input.data()), input.size());
      ASSERT_EQ(std::string(out.begin(), out.begin() + kept), Kept(input)) << size;
      ASSERT_EQ(out[size], '#') << "wrote past the room given, size " << size;
    }
  }
}

}  // namespace
}  // namespace zarvel
