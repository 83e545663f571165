// The analysis of the browse command over the mapped working copy.

#include <benchmark/benchmark.h>

#include "bench_program.h"
#include "mapped_analysis.h"
#include "nc_analysis.h"

namespace zarvel::bench {
namespace {

// Generation and mapping happen before the loop and are not timed; all iterations read the same
// mapping. The lift count is compared with the generator's, so that a fast but wrong analysis is
// reported as an error, not as a time.
void BM_AnalyseNcProgram(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  CMappedFile file;
  OpenOrAbort(file, program.Path());
  for (auto _ : state) {
    const NcAnalysis analysis = AnalyseNcProgram(file);
    if (analysis.liftCount != program.Lifts()) {
      state.SkipWithError("lift count differs from the generator's");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_AnalyseNcProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvel::bench
