#pragma once

// Runs one NC program through StreamDiff, applies the diff with our own
// applier and holds the result against the reference model's conversion.
// Shared by the tests and the fuzzer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::test {

// The program is read in pieces of the sizes in `pieces`, in turn, through
// block buffers of `blockSize` bytes; with and without the tool-parameter
// run; in the apostrophe form and in OtherFormFor(program). Returns a description of every
// difference, empty when there is none.
std::string CheckDiffAppliesToConversion(std::string_view program,
                                         const std::vector<std::size_t>& pieces,
                                         std::size_t blockSize = 1 << 20);

// The diff StreamDiff writes for `program` in one piece, with "a" and "b" as
// the labels; "" when it failed.
std::string DiffOf(std::string_view program, bool removeToolParam = true);

}  // namespace zarvel::test
