#pragma once

// Deterministic NC programs for tests that compare the engine with the
// reference model over many inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarvel::test {

// A small deterministic generator (the same numbers on every platform).
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint32_t Next();
  // A number in [0, n).
  std::size_t Below(std::size_t n) { return n ? Next() % n : 0; }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

 private:
  std::uint64_t m_state;
};

// About `size` bytes drawn from G-code tokens, line ends of every kind, GBK
// bytes, zero and 0xFF bytes: many near misses of the patterns.
std::string GcodeSoup(Random& random, std::size_t size);

// A program shaped like CAM output with `lines` lines: a tool comment, a
// safe height and moves with and without lifts, with the odd stray byte or
// line end.
std::string CamLikeProgram(Random& random, std::size_t lines);

}  // namespace zarvel::test
