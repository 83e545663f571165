#pragma once

// The analysis of a mapped working copy: what a browse shows of it.

#include "mapped_file.h"
#include "nc_analysis.h"

namespace zarvel {

// Analyses an opened working copy; returns with the lift pattern set.
NcAnalysis AnalyseNcProgram(CMappedFile& file);

}  // namespace zarvel
