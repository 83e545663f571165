#pragma once

// A generator of large, realistic NC programs for the benchmarks: CR LF
// lines, a GBK tool-parameter comment near the top, the safe height 50. and
// many lifts among non-lift rapid moves and cutting moves. The same options
// always give the same bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvel::bench {

struct NcGenOptions {
  // The program ends with the last whole block that keeps it within this size.
  std::uint64_t maxBytes = 180000000;
  std::uint64_t seed = 1;
};

struct NcGenStats {
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  // Lines "G00Z" + safe height directly followed by a line that begins with Z.
  std::uint64_t lifts = 0;
  std::string safeHeight;
};

// Receives the program in pieces; false stops the generation.
using NcSink = std::function<bool(std::string_view bytes)>;

// False when the sink fails or maxBytes cannot hold the program's head and end.
bool GenerateNcProgram(const NcGenOptions& options, const NcSink& sink, NcGenStats* stats);

// Writes the program to `path` (created or emptied); false with *error set on
// failure.
bool GenerateNcFile(const std::string& path, const NcGenOptions& options, NcGenStats* stats,
                    std::string* error);

}  // namespace zarvel::bench
