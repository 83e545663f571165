#pragma once

// The one pseudo-random generator of the tests, the fuzzer and the
// benchmark's program generator: SplitMix64, small, fast, and the same
// numbers on every platform for the same seed.

#include <cstddef>
#include <cstdint>

namespace zarvel {

class SplitMixRandom {
 public:
  explicit SplitMixRandom(std::uint64_t seed) : m_state(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n); 0 when n is 0.
  std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }
  // Uniform in [low, high].
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }

 private:
  std::uint64_t m_state;
};

}  // namespace zarvel
