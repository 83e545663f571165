#pragma once

namespace zarvel {

// The dialog's working copy is the program's path followed by this.
inline constexpr char kWorkingCopySuffix[] = ".temp";

}  // namespace zarvel
