#pragma once

// Runs one NC program through the streaming engine (StreamAnalyse with its
// lift lines and checks, StreamConvert with and without the tool-parameter
// run, in the apostrophe form and in OtherFormFor(program), and
// MarkConversion) and holds every result against the reference model. Shared by the tests and the
// fuzzer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::test {

// The program is read in pieces of the sizes in `pieces`, in turn, starting
// over at the end of the list; the block buffer is `blockSize` bytes. Returns
// a description of every difference, empty when there is none.
std::string CompareStreamWithModel(std::string_view program, const std::vector<std::size_t>& pieces,
                                   std::size_t blockSize = 1 << 20);

}  // namespace zarvel::test
