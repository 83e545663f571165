#pragma once

#include "mapped_file.h"

namespace zarvel {

// Marks the tool-parameter run of an opened working copy: from the first
// "T0 (" through the next ")" and the line end right after it (CR LF, LF or
// CR), when it stands on a line of its own (see NcScanner). False, with
// nothing changed, when the program has no such run; *misplaced (when
// given) then says whether it has one that is not on a line of its own.
bool MarkToolParam(CMappedFile& file, bool* misplaced = nullptr);

}  // namespace zarvel
