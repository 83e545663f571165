#pragma once

// The machine an estimate is made for: the rapid rates of Z and of X/Y and
// the acceleration of its axes. The defaults are those of a small mould or
// engraving machine; a profile file changes any of them:
//
//   # my machine
//   name = VMC-650
//   rapid_z = 8000        # mm/min
//   rapid_xy = 12000      # mm/min
//   acceleration = 1500   # mm/s^2
//
// One "key = value" a line; "#" starts a comment; blank lines are allowed.

#include <cstdint>
#include <string>
#include <string_view>

#include "motion_time.h"

namespace zarvel {

// A small mould or engraving machine: Z at 6 m/min, X/Y at 10 m/min, axes
// speeding up at 1 m/s^2 (about a tenth of g).
constexpr double kDefaultRapidZ = 6000;        // mm/min
constexpr double kDefaultRapidXY = 10000;      // mm/min
constexpr double kDefaultAcceleration = 1000;  // mm/s^2
// What a value may be: above 0 and at most this.
constexpr double kMaxProfileValue = 1e6;
// A profile file is a few lines; anything longer is not one.
constexpr std::uint64_t kMaxProfileBytes = 64 * 1024;

struct MachineProfile {
  std::string name;  // the file's "name", else empty
  double rapidZ = kDefaultRapidZ;
  double rapidXY = kDefaultRapidXY;
  double acceleration = kDefaultAcceleration;

  AxisMotion Z() const { return {rapidZ, acceleration}; }
  AxisMotion XY() const { return {rapidXY, acceleration}; }
};

// What is wrong with a profile's text, and where.
struct ProfileProblem {
  enum class Kind {
    kNone,
    kNoEquals,     // a line that is not "key = value"
    kUnknownKey,   // a key the profile does not have
    kRepeatedKey,  // a key given twice
    kBadNumber,    // not a number above 0 and at most kMaxProfileValue
    kNotText,      // a NUL byte or text that is not UTF-8
    kTooLong,      // more than kMaxProfileBytes
  };
  Kind kind = Kind::kNone;
  std::uint32_t line = 0;  // 1-based; 0 for the whole file
  std::string key;         // the key it is about, as written (kUnknownKey, ...)
};

// The profile `text` describes over the defaults in *profile: false, with
// *problem set and *profile as it was, where the text is not a profile.
bool ParseMachineProfile(std::string_view text, MachineProfile* profile, ProfileProblem* problem);

// A rate or an acceleration as written ("6000", "1.5e3"): above 0, at most
// kMaxProfileValue, nothing else around it but blanks.
bool ParseProfileValue(std::string_view text, double* value);

}  // namespace zarvel
