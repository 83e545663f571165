#pragma once

// What every job shares: the size gate and the notes a job gives on its way.

#include <cstdint>

namespace zarvel {

// Accepted for copying: 0 < size < kSizeGate.
inline constexpr std::uint64_t kSizeGate = 196605000;
inline bool PassesSizeGate(std::uint64_t size) {
  return size > 0 && size < kSizeGate;
}

// What a command noticed on its way, in order; none of them ends it.
struct Note {
  enum Kind {
    kSizeLimit,    // the working copy is too large or empty to map; limitMb says the limit
    kNoLifts,      // the program has no lifts (convert)
    kNoToolParam,  // the program has no tool-parameter run (convert, when asked to remove it)
    // The program's tool-parameter run does not stand on a line of its own:
    // it stays (convert, when asked to remove it).
    kToolParamNotOwnLine,
  };
  Kind kind;
  std::uint32_t limitMb = 0;

  bool operator==(const Note& other) const {
    return kind == other.kind && limitMb == other.limitMb;
  }
};

}  // namespace zarvel
