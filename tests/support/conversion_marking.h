#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvel {

struct MarkedConversion {
  std::uint32_t liftCount = 0;
  bool toolRunMarked = false;
};

// Marks in `data` (a working copy, mapped whole) what a conversion removes,
// found by one NcScanner pass: an apostrophe on the first byte of every lift
// and the mark byte on its other bytes, and, when `removeToolParam`, the mark
// byte over the tool-parameter run. The same bytes as MarkLifts with the
// analysis' lift pattern followed by MarkToolParam.
MarkedConversion MarkConversion(unsigned char* data, std::size_t size, bool removeToolParam);

}  // namespace zarvel
