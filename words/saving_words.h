#pragma once

// What removing the lifts saves, in the dialog's words.

#include <string>

#include "machine_profile_file.h"
#include "motion_time.h"

namespace zarvel {

// "1 小时 2 分 3 秒", "1 分 12 秒", "45 秒": whole seconds, rounded.
std::string DurationText(double seconds);

// What follows the converted message: "，节省约 1 分 12 秒"; nothing where
// nothing was saved; where the profile file could not be used, why, in
// brackets after it.
std::string SavingText(const LiftSaving& saving, const ProfileLoad& profile);

}  // namespace zarvel
