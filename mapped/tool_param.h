#pragma once

#include "mapped_file.h"

namespace zarvel {

// Marks the tool-parameter run of an opened working copy: from the first
// "T0 (" through the next ")" and the line end right after it (CR LF, LF or
// CR). False, with nothing changed, when the program has no such run.
bool MarkToolParam(CMappedFile& file);

}  // namespace zarvel
