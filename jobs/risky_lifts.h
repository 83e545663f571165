#pragma once

// What a conversion does with the lifts whose removal the check calls risky.

#include <cstdint>
#include <vector>

#include "lift_check.h"

namespace zarvel {

enum class RiskyLifts {
  kKeep,    // the risky lifts stay, the plain ones go
  kRemove,  // every lift goes
  kRefuse,  // a program with a risky lift is not converted at all
};

// The 0-based ordinals of the lifts that are not plain, ascending: the lifts
// a conversion that keeps the risky ones leaves in.
inline std::vector<std::uint32_t> RiskyOrdinals(const std::vector<LiftCheck>& checks) {
  std::vector<std::uint32_t> ordinals;
  for (std::uint32_t i = 0; i < checks.size(); ++i) {
    if (!IsPlain(checks[i].kind)) ordinals.push_back(i);
  }
  return ordinals;
}

}  // namespace zarvel
