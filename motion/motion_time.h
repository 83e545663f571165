#pragma once

// The time a machine takes for a move, and the sums of what removed lifts
// save. A move starts and ends at rest: it speeds up at the axis's
// acceleration, runs at its rapid rate where it is long enough to reach it,
// and slows down again (a trapezoidal speed profile; a short move is a
// triangle and never reaches the rate).

#include <cstdint>

namespace zarvel {

// One axis of the machine: its rapid rate and its acceleration.
struct AxisMotion {
  double rateMmPerMin = 0;
  double accelerationMmPerS2 = 0;
};

inline bool operator==(const AxisMotion& a, const AxisMotion& b) {
  return a.rateMmPerMin == b.rateMmPerMin && a.accelerationMmPerS2 == b.accelerationMmPerS2;
}

// The seconds a move of `distanceMm` (its sign does not matter) takes from
// rest to rest on `axis`; 0 for no move. A rate or an acceleration that is
// not positive gives 0: there is nothing to estimate from.
double MoveSeconds(double distanceMm, const AxisMotion& axis);

// What removing lifts saves: the Z travel of their moves up and down and the
// time the machine takes for them, in whole micrometres and microseconds,
// so that sums do not depend on the order they are added in.
struct LiftSaving {
  std::uint64_t travelMicrometres = 0;
  std::uint64_t microseconds = 0;

  LiftSaving& operator+=(const LiftSaving& other) {
    travelMicrometres += other.travelMicrometres;
    microseconds += other.microseconds;
    return *this;
  }
  LiftSaving& operator-=(const LiftSaving& other) {
    travelMicrometres -= other.travelMicrometres;
    microseconds -= other.microseconds;
    return *this;
  }
  double TravelMm() const { return static_cast<double>(travelMicrometres) / 1000.0; }
  double Seconds() const { return static_cast<double>(microseconds) / 1e6; }
};

inline bool operator==(const LiftSaving& a, const LiftSaving& b) {
  return a.travelMicrometres == b.travelMicrometres && a.microseconds == b.microseconds;
}

// The saving of one lift: a move up of `upMm` to the safe height and one
// down of `downMm` from it, each from rest to rest (the direction turns
// between them).
LiftSaving SavingOfLift(double upMm, double downMm, const AxisMotion& z);

}  // namespace zarvel
