#pragma once

// A small, strict applier of a unified diff of one file, for the tests and
// the fuzzer: every context and removed line must match the original byte
// for byte, every count and line number in the hunk headers must be right,
// and hunks must come in order.

#include <string>
#include <string_view>

namespace zarvel::test {

// Applies `diff` to `original`: true with the patched text in *result, or
// false with what was wrong in *error. An empty diff changes nothing.
bool ApplyUnifiedDiff(std::string_view original, std::string_view diff, std::string* result,
                      std::string* error);

}  // namespace zarvel::test
