#pragma once

// A plain model of what the engine does to an NC program: naive searches over
// a std::string, no mapping, no files. Tests and the fuzzer hold the engine
// against it byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lift_form.h"

namespace zarvel::test::model {

inline constexpr std::size_t kNotFound = std::string::npos;
// A longer pattern is refused and never found.
inline constexpr std::size_t kMaxPattern = 260;

// First position p >= start where `pattern` stands in `data`; kNotFound for
// an empty or refused pattern or when there is none.
std::size_t Find(const std::string& data, const std::string& pattern, std::size_t start);

struct Analysis {
  std::string toolParam;
  std::string safeHeight;
  std::string liftPattern;
  unsigned liftCount = 0;
};

Analysis Analyse(const std::string& program);

// Each occurrence of `pattern`, front to back: an apostrophe on its first
// byte, 0xFF on the rest; but for the occurrences whose 0-based ordinal is
// in `kept`, which stay. *removed (when given) gets where the marked ones
// start.
void MarkLifts(std::string& data, const std::string& pattern,
               const std::vector<std::uint32_t>& kept = {},
               std::vector<std::size_t>* removed = nullptr);
// "T0 (" through the next ")" and the line end right after it become 0xFF,
// when "T0 (" starts the data or follows a CR or LF and ")" ends the data
// or is followed by one. *misplaced (when given) says whether the two were
// found but not so.
bool MarkToolParam(std::string& data, bool* misplaced = nullptr);
// Every byte but 0xFF, in order.
std::string Compact(const std::string& marked);
// The same, with each removed lift that starts at one of `lifts` and still
// holds its apostrophe (one the tool-parameter run took holds none) in
// `form`.
std::string Compact(const std::string& marked, LiftForm form,
                    const std::vector<std::size_t>& lifts);

// What the convert command does after a browse found `analysis`.
struct Conversion {
  std::string workingCopy;         // the working copy after marking
  std::vector<std::size_t> lifts;  // where the removed lifts start in it
  std::string compacted;           // the working copy compacted, the lifts in the form
  bool written = false;            // whether the program was rewritten
  std::string program;             // the program afterwards
  std::vector<std::string> messages;
};

// The lifts in `kept` (0-based ordinals, ascending) stay in the program.
Conversion Convert(const std::string& program, const Analysis& analysis, bool removeToolParam,
                   const std::string& path, const std::vector<std::uint32_t>& kept = {},
                   LiftForm form = LiftForm::kApostrophe);

}  // namespace zarvel::test::model
