// The time of a move from rest to rest, and what a lift's two moves save.

#include <gtest/gtest.h>

#include "machine_profile.h"
#include "motion_time.h"

namespace zarvel {
namespace {

// The default Z: 100 mm/s, 1000 mm/s^2, so it takes 0.1 s and 5 mm to reach
// the rate and as much to stop: moves of 10 mm and more reach it.
const AxisMotion kDefaultZ{6000, 1000};
// 50 mm/s at 500 mm/s^2: 5 mm to reach the rate and stop again.
const AxisMotion kSlowZ{3000, 500};

struct MoveCase {
  const char* name;
  double distance;
  AxisMotion axis;
  double seconds;  // worked out by hand
};

TEST(MoveSecondsTest, ShortMovesNeverReachTheRateAndLongOnesAddTheRamps) {
  const MoveCase cases[] = {
      {"no move", 0, kDefaultZ, 0},
      {"short: 2 sqrt(2.5 / 1000)", 2.5, kDefaultZ, 0.1},
      {"short: 2 sqrt(4 / 1000)", 4, kDefaultZ, 0.126491},
      {"just reaches the rate: 10 / 100 + 0.1", 10, kDefaultZ, 0.2},
      {"long: 48 / 100 + 0.1", 48, kDefaultZ, 0.58},
      {"down as up", -48, kDefaultZ, 0.58},
      {"a metre: 1000 / 100 + 0.1", 1000, kDefaultZ, 10.1},
      {"slow, short: 2 sqrt(1.25 / 500)", 1.25, kSlowZ, 0.1},
      {"slow, long: 100 / 50 + 0.1", 100, kSlowZ, 2.1},
      {"no rate: nothing to estimate", 10, AxisMotion{0, 1000}, 0},
      {"no acceleration: nothing to estimate", 10, AxisMotion{6000, 0}, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(MoveSeconds(c.distance, c.axis), c.seconds, 1e-6);
  }
}

TEST(MoveSecondsTest, TheTwoShapesMeetWhereAMoveJustReachesTheRate) {
  // Just below and just above 10 mm the times agree to the microsecond.
  EXPECT_NEAR(MoveSeconds(10 - 1e-9, kDefaultZ), MoveSeconds(10 + 1e-9, kDefaultZ), 1e-6);
}

TEST(SavingOfLiftTest, AddsBothMovesFromRestToRest) {
  // Up 51 mm (0.61 s) and down 48 mm (0.58 s).
  const LiftSaving saving = SavingOfLift(51, 48, kDefaultZ);
  EXPECT_EQ(saving.travelMicrometres, 99000u);
  EXPECT_EQ(saving.microseconds, 1190000u);
  // Moves too short for the rate: 2 sqrt(4 / 1000) s each.
  EXPECT_EQ(SavingOfLift(4, 4, kDefaultZ).microseconds, 252982u);
  // The defaults are those of the machine the profile describes.
  EXPECT_EQ(MachineProfile().Z(), kDefaultZ);
}

}  // namespace
}  // namespace zarvel
