/*
 * Words the machine time a conversion saves, and adds a remark when the profile behind the
 * estimate could not be used.
 */
#include "saving_words.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "zarvel_texts.h"

namespace zarvel {

std::string DurationText(double seconds) {
  const auto whole = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0)));
  const std::uint64_t hours = whole / 3600;
  const std::uint64_t minutes = whole / 60 % 60;
  const std::uint64_t rest = whole % 60;
  std::string text;
  const auto add = [&text](std::uint64_t value, const char* unit) {
    if (!text.empty()) text += ' ';
    text += std::to_string(value) + unit;
  };
  if (hours != 0) add(hours, texts::kHours);
  // Zero minutes are written once there are hours: 3605 seconds give "1 小时 0 分 5 秒". Zero seconds
  // are left out unless nothing else was written, so 0 gives "0 秒".
  if (hours != 0 || minutes != 0) add(minutes, texts::kMinutes);
  if (rest != 0 || text.empty()) add(rest, texts::kSeconds);
  return text;
}

std::string SavingText(const LiftSaving& saving, const ProfileLoad& profile) {
  std::string text;
  // With no time saved the profile's failure goes unmentioned too, since there is no estimate for
  // it to qualify.
  if (saving.microseconds == 0) return text;
  // Below half a second DurationText would round to "0 秒"; from 0.5 up it gives at least "1 秒".
  text = saving.Seconds() < 0.5 ? std::string(texts::kSavedUnderSecond)
                                : texts::kSavedAbout + DurationText(saving.Seconds());
  if (!profile.Failed()) return text;
  text += texts::kProfileBadBefore + profile.path;
  if (profile.status == ProfileLoad::Status::kUnreadable) {
    text += texts::kProfileUnreadable;
  } else if (profile.problem.line != 0) {
    text +=
        texts::kProfileBadLine + std::to_string(profile.problem.line) + texts::kProfileLineWrong;
  } else {
    text += texts::kProfileWrong;
  }
  return text + texts::kProfileDefaults;
}

}  // namespace zarvel
