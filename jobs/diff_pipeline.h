#pragma once

#include "file_system.h"
#include "stream_io.h"
#include "stream_pipeline.h"

namespace zarvel {

// What converting the program would change, as a unified diff written
// through `write` (StreamDiff); nothing at all is written to any file or
// removed. kDiffed when there was a change, kNothingToConvert when there was
// none (and nothing went to `write`); kRefused, with nothing written, for a
// program with a risky lift under RiskyLifts::kRefuse. Unless the risky
// lifts are removed, the lifts are checked first (outcome.checks) and the
// diff is that of the conversion that request.risky asks for.
// request.dryRun, tempPath and wantLiftLines are not used. A `write` that fails gives kFailed with
// an empty error.
StreamOutcome DiffNcProgram(FileSystem& fs, const StreamRequest& request, const WriteFn& write);

}  // namespace zarvel
