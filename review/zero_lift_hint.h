#pragma once

// Why a program in which no lift was found still seems to have some: the
// lift rule ("G00Z<safe height>" CR LF "Z...", the safe height that of the
// first "G00Z") asks for exact bytes, and programs from other posts miss it
// by a little.

#include <string>

#include "stream_io.h"

namespace zarvel {

// Reads the program through `read` a line at a time, in constant memory,
// and says in one line why no lift matched what looks like one: lines that
// end in LF alone, "G0Z", a blank in "G00 Z", or a first "G00Z" that is not
// the height the lifts go to. Empty when nothing looks like a lift, or the
// read failed.
std::string ZeroLiftHint(const ReadFn& read);

}  // namespace zarvel
