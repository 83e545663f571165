#pragma once

#include "file_system.h"
#include "stream_io.h"
#include "stream_pipeline.h"

namespace zarvel {

// A diff asks what a conversion asks, and nothing more: it writes no file.
struct DiffRequest : ConversionRequest {};

// Writes through `write` the diff of the conversion `request.risky` asks for
// (the lifts checked first unless all go); writes and removes no file.
// kDiffed, kNothingToConvert, kRefused, or kFailed (an empty error when
// `write` failed). How the diff reads: docs/architecture.md.
StreamOutcome DiffNcProgram(FileSystem& fs, const DiffRequest& request, const WriteFn& write);

}  // namespace zarvel
