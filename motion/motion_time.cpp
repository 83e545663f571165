#include "motion_time.h"

#include <cmath>

namespace zarvel {

double MoveSeconds(double distanceMm, const AxisMotion& axis) {
  const double distance = std::fabs(distanceMm);
  const double rate = axis.rateMmPerMin / 60.0;  // mm/s
  const double acceleration = axis.accelerationMmPerS2;
  if (!(distance > 0) || !(rate > 0) || !(acceleration > 0)) return 0;
  // Speeding up to the rate takes rate / acceleration seconds and
  // rate^2 / (2 acceleration) millimetres; slowing down the same again.
  const double rampDistance = rate * rate / acceleration;
  if (distance >= rampDistance) return distance / rate + rate / acceleration;
  // Too short to reach the rate: half the way speeding up, half slowing down.
  return 2.0 * std::sqrt(distance / acceleration);
}

LiftSaving SavingOfLift(double upMm, double downMm, const AxisMotion& z) {
  const double seconds = MoveSeconds(upMm, z) + MoveSeconds(downMm, z);
  const double travel = std::fabs(upMm) + std::fabs(downMm);
  return {static_cast<std::uint64_t>(std::llround(travel * 1000.0)),
          static_cast<std::uint64_t>(std::llround(seconds * 1e6))};
}

}  // namespace zarvel
