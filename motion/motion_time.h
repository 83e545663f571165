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

// The time of moves on one axis, with what every move shares worked out
// once: a lift costs a multiplication or a square root, no division.
class MoveTimer {
 public:
  explicit MoveTimer(const AxisMotion& axis);
  // The seconds a move of `distanceMm` (its sign does not matter) takes from
  // rest to rest; 0 for no move. A rate or an acceleration that is not
  // positive gives 0: there is nothing to estimate from.
  double Seconds(double distanceMm) const {
    const double distance = distanceMm < 0 ? -distanceMm : distanceMm;
    if (!m_moves || !(distance > 0)) return 0;
    if (distance >= m_rampMm) return distance * m_perMm + m_rampSeconds;
    return ShortMove(distance);
  }

 private:
  // Too short to reach the rate: half the way speeding up, half slowing down.
  double ShortMove(double distanceMm) const;

  bool m_moves = false;
  double m_perMm = 0;        // seconds a millimetre at the rate
  double m_rampMm = 0;       // the shortest move that reaches the rate
  double m_rampSeconds = 0;  // what speeding up and slowing down add to it
  double m_perMmAtRamp = 0;  // 1 / acceleration, for moves shorter than that
};

// MoveTimer(axis).Seconds(distanceMm).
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

// The saving of one lift: a move up of `upMicro` millionths of a millimetre
// to the safe height and one down of `downMicro` from it, each from rest to
// rest (the direction turns between them).
inline LiftSaving SavingOfLift(std::int64_t upMicro, std::int64_t downMicro, const MoveTimer& z) {
  const std::int64_t up = upMicro < 0 ? -upMicro : upMicro;
  const std::int64_t down = downMicro < 0 ? -downMicro : downMicro;
  const double seconds =
      z.Seconds(static_cast<double>(up) * 1e-6) + z.Seconds(static_cast<double>(down) * 1e-6);
  // Whole micrometres and microseconds, rounded to the nearest.
  return {static_cast<std::uint64_t>((up + down + 500) / 1000),
          static_cast<std::uint64_t>(static_cast<std::int64_t>(seconds * 1e6 + 0.5))};
}
inline LiftSaving SavingOfLift(double upMm, double downMm, const AxisMotion& z) {
  return SavingOfLift(static_cast<std::int64_t>(upMm * 1e6),
                      static_cast<std::int64_t>(downMm * 1e6), MoveTimer(z));
}

}  // namespace zarvel
