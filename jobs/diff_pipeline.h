#pragma once

#include "file_system.h"
#include "stream_io.h"
#include "stream_pipeline.h"

namespace zarvel {

// A diff asks what a conversion asks, and nothing more: it writes no file.
struct DiffRequest : ConversionRequest {};

// What converting the program would change, as a unified diff written
// through `write` (StreamDiff); nothing at all is written to any file or
// removed. kDiffed when there was a change, kNothingToConvert when there was
// none (and nothing went to `write`); kRefused, with nothing written, for a
// program with a risky lift under RiskyLifts::kRefuse. Unless the risky
// lifts are removed, the lifts are checked first (outcome.checks) and the
// diff is that of the conversion that request.risky asks for.
// A `write` that fails gives kFailed with an empty error.
StreamOutcome DiffNcProgram(FileSystem& fs, const DiffRequest& request, const WriteFn& write);

}  // namespace zarvel
