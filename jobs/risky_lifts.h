#pragma once

// What a conversion does with the lifts whose removal the check calls risky.

#include "lift_checks.h"  // RiskyOrdinals

namespace zarvel {

enum class RiskyLifts {
  kKeep,    // the risky lifts stay, the plain ones go
  kRemove,  // every lift goes
  kRefuse,  // a program with a risky lift is not converted at all
};

}  // namespace zarvel
