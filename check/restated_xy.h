#pragma once

// A plunge that names the X and Y the tool is at ("G01X-3.Y-3.Z-2." at X-3
// Y-3) moves along Z alone. Read again from the program's bytes around a
// lift, only where a move would otherwise be called a move across.

#include <cstddef>

namespace zarvel {

// `bytes` [0, size): the program from `window` bytes before a lift at
// `lift` (0 when that is its start: `fromStart`) through the line after the
// lift's Z line. True when that line is a plain line (ReadPlainLine) whose X
// and Y words, one at least, each name where the tool is: the last X and Y
// of the plain lines before the lift, read from the first line that starts
// in the window, none of them other than plain since, and nothing before
// G00Z on the lift's line. `liftLength`: the bytes of "G00Z<safe>" CR LF "Z".
bool PlungeRestatesXY(const unsigned char* bytes, std::size_t size, std::size_t lift,
                      std::size_t liftLength, bool fromStart);

}  // namespace zarvel
