#pragma once

// Why a program in which no lift was found still seems to have some: the
// lift rule ("G00Z<safe height>" CR LF "Z...", the safe height that of the
// first "G00Z") asks for exact bytes, and programs from other posts miss it
// by a little.

#include <string>

#include "stream_io.h"

namespace zarvel {

// Why no lift matched what looks like one.
struct ZeroLiftHint {
  enum Kind {
    kNone,         // nothing looks like a lift (or the read failed)
    kLoneLf,       // the lines end in LF alone
    kOtherHeight,  // the first "G00Z" goes to firstHeight, the lifts to liftHeight
    kG0Z,          // the lifts are written "G0Z"
    kBlank,        // the lifts are written "G00 Z"
  };
  Kind kind = kNone;
  std::string firstHeight;
  std::string liftHeight;
};

// Reads the program through `read` a line at a time, in constant memory,
// until the answer can no longer change, and says why no lift matched what
// looks like one.
ZeroLiftHint FindZeroLiftHint(const ReadFn& read);

}  // namespace zarvel
