#pragma once

// Deterministic NC programs for tests that compare the engine with the
// reference model over many inputs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "split_mix_random.h"

namespace zarvel::test {

using Random = SplitMixRandom;

// About `size` bytes drawn from G-code tokens, line ends of every kind, GBK
// bytes, zero and 0xFF bytes: many near misses of the patterns.
std::string GcodeSoup(Random& random, std::size_t size);

// A program shaped like CAM output with `lines` lines: a tool comment, a
// safe height and moves with and without lifts, with the odd stray byte or
// line end.
std::string CamLikeProgram(Random& random, std::size_t lines);

// Adds `count` programs to *programs: every fourth a soup of fewer than
// `soupBytes` bytes, the others CAM-like with fewer than `camLines` lines.
void AddMixedPrograms(Random& random, int count, std::size_t soupBytes, std::size_t camLines,
                      std::vector<std::string>* programs);

}  // namespace zarvel::test
