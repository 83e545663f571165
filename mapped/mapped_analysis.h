#pragma once

// The analysis of a mapped working copy: what a browse shows of it.

#include <cstdint>
#include <vector>

#include "byte_position.h"
#include "mapped_file.h"
#include "nc_analysis.h"

namespace zarvel {

// Analyses an opened working copy; returns with the lift pattern set.
NcAnalysis AnalyseNcProgram(CMappedFile& file);

// The position of every occurrence of the current pattern, front to back,
// each search resuming one byte after the last match.
std::vector<BytePos> FindAll(const CMappedFile& file);

// The 1-based line number of each position (lines counted by LF); the
// positions must be ascending.
std::vector<std::uint32_t> LineNumbersOf(const CMappedFile& file,
                                         const std::vector<BytePos>& positions);

}  // namespace zarvel
