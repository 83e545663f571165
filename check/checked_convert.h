#pragma once

// The conversion that keeps the risky lifts, with the program read once: the
// lift check (LiftChecker) and the conversion (StreamCompactor) take the
// same blocks, and a lift's bytes wait in memory until the check has decided
// it. The output is that of StreamConvert with keptLifts set to the risky
// lifts, unless the result says otherwise (see `settled`).

#include <cstdint>
#include <vector>

#include "lift_check.h"
#include "stream_convert.h"
#include "stream_io.h"

namespace zarvel {

struct CheckedConversion {
  StreamConversion stream;
  LiftChecks checks;  // every lift's, in lift order
  // False when the output is not the conversion, though the checks are
  // right: a lift was decided only after more than the wait limit had been
  // read, a jump found later made a removed lift risky, or the safe height
  // holds "(" or ")" and a lift stays (so that the tool-parameter run may
  // be sought among its bytes). The caller converts again with the checks.
  bool settled = true;
};

// Reads the program through `read` to its end, checks its lifts and writes
// the conversion that keeps the risky ones through `write`
// (options.keptLifts is not used). At most `waitLimit` bytes wait for a
// lift's decision. The savings of the checks are for a Z axis that moves as
// `z` says. False, with result->stream.failure set, when a read or a write
// failed.
bool CheckedConvert(const ReadFn& read, const WriteFn& write, const StreamConvertOptions& options,
                    std::size_t waitLimit, CheckedConversion* result,
                    const AxisMotion& z = MachineProfile().Z());

}  // namespace zarvel
