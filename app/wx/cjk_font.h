#pragma once

// The font the dialog's Chinese is drawn in on Linux.

namespace zarvel {

// The CJK font fontconfig offers first for the Chinese texts.
inline constexpr char kCjkFont[] = "WenQuanYi Micro Hei";

// Puts kCjkFont before WenQuanYi Zen Hei wherever fontconfig would take
// Zen Hei, for this process alone: Zen Hei draws 删 (in 删除临时文件 and
// 删除刀具参数) as a smeared block at the dialog's size. Latin text keeps
// its font. Call before the toolkit starts; false when fontconfig refused
// the rule (the texts are then drawn as the system chooses).
bool PreferCjkFont();

}  // namespace zarvel
