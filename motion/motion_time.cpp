#include "motion_time.h"

#include <cmath>

namespace zarvel {

MoveTimer::MoveTimer(const AxisMotion& axis) {
  const double rate = axis.rateMmPerMin / 60.0;  // mm/s
  const double acceleration = axis.accelerationMmPerS2;
  m_moves = rate > 0 && acceleration > 0 && std::isfinite(rate) && std::isfinite(acceleration);
  if (!m_moves) return;
  // Speeding up to the rate takes rate / acceleration seconds and
  // rate^2 / (2 acceleration) millimetres; slowing down the same again.
  m_perMm = 1.0 / rate;
  m_rampMm = rate * rate / acceleration;
  m_rampSeconds = rate / acceleration;
  m_perMmAtRamp = 1.0 / acceleration;
}

double MoveTimer::ShortMove(double distanceMm) const {
  return 2.0 * std::sqrt(distanceMm * m_perMmAtRamp);
}

double MoveSeconds(double distanceMm, const AxisMotion& axis) {
  return MoveTimer(axis).Seconds(distanceMm);
}

}  // namespace zarvel
