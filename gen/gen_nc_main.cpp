// zarvel-gen-nc: writes a large, realistic NC program for the benchmarks and
// prints what it holds.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "nc_generator.h"

namespace {

constexpr char kUsage[] =
    "Usage: zarvel-gen-nc [--size BYTES] [--seed N] FILE\n"
    "Writes an NC program of at most BYTES bytes (default 180M; the suffixes k\n"
    "and M multiply by 1000 and 1000000) to FILE and prints its size, its lines,\n"
    "its lifts and its safe height. The same seed (default 1) and size always\n"
    "give the same bytes.\n";

// A decimal number with an optional k or M suffix.
bool ParseSize(std::string_view text, std::uint64_t* value) {
  std::uint64_t scale = 1;
  if (!text.empty() && (text.back() == 'k' || text.back() == 'M')) {
    scale = text.back() == 'k' ? 1000 : 1000000;
    text.remove_suffix(1);
  }
  // A lone suffix is refused as well. Twelve digits stay below 10^12, and times 1000000 below
  // 10^18, so neither the loop nor the scaling can overflow 64 bits.
  if (text.empty() || text.size() > 12) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *value = number * scale;
  return true;
}

// Options not given on the command line keep the values NcGenOptions starts with.
struct Arguments {
  zarvel::bench::NcGenOptions options;
  std::string path;
};

// Takes options and the path in any order; a repeated option overrides the earlier one, a second
// path is refused.
bool ParseArguments(int argc, char** argv, Arguments* args) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option in last place has no value, falls through to the test for a leading '-' and is
    // refused there. A single "-" passes as a path.
    const bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (!ParseSize(argv[++i], &args->options.maxBytes)) return false;
    } else if (arg == "--seed" && hasValue) {
      const std::string_view seed = argv[++i];
      // ParseSize would take "2k" as 2000, so suffixes are refused first. Its limit of twelve
      // digits holds for seeds too.
      if (seed.find_first_of("kM") != std::string_view::npos) return false;
      if (!ParseSize(seed, &args->options.seed)) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return false;
    } else if (args->path.empty()) {
      args->path = arg;
    } else {
      return false;
    }
  }
  return !args->path.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!ParseArguments(argc, argv, &args)) {
    std::fputs(kUsage, stderr);
    // Exit code 2 means wrong arguments, 1 a failed generation.
    return 2;
  }
  zarvel::bench::NcGenStats stats;
  std::string error;
  if (!zarvel::bench::GenerateNcFile(args.path, args.options, &stats, &error)) {
    std::fprintf(stderr, "zarvel-gen-nc: %s\n", error.c_str());
    return 1;
  }
  // Results go to stdout as key=value lines, messages to stderr, so a script can read the output
  // alone.
  std::printf("bytes=%llu\nlines=%llu\nlifts=%llu\nsafe_height=%s\n",
              static_cast<unsigned long long>(stats.bytes),
              static_cast<unsigned long long>(stats.lines),
              static_cast<unsigned long long>(stats.lifts), stats.safeHeight.c_str());
  return 0;
}
