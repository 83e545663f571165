// Searching the mapped working copy, beside the C library's own scans as the
// yardstick: Find should run at their speed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>

#include "bench_program.h"
#include "nc_analysis.h"

namespace zarvel::bench {
namespace {

// Every lift of the program, each search resuming one byte after the last.
void BM_FindEveryLift(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  CMappedFile file;
  OpenOrAbort(file, program.Path());
  file.SetPattern(BuildLiftPattern("50."));
  for (auto _ : state) {
    std::uint64_t found = 0;
    for (BytePos p = file.Find(0); p != kNotFound; p = file.Find(p + 1)) ++found;
    if (found != program.Lifts()) state.SkipWithError("lift count differs from the generator's");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
  state.counters["lifts"] = static_cast<double>(program.Lifts());
}
BENCHMARK(BM_FindEveryLift)->Unit(benchmark::kMillisecond);

// One search through the whole file for a lift to a height that is not there.
void BM_FindAbsentPattern(benchmark::State& state) {
  CMappedFile file;
  OpenOrAbort(file, BenchProgram::Get().Path());
  file.SetPattern(BuildLiftPattern("99."));
  for (auto _ : state) {
    if (file.Find(0) != kNotFound) state.SkipWithError("the absent pattern was found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_FindAbsentPattern)->Unit(benchmark::kMillisecond);

// A search with almost no candidates: M words are rare in the program.
void BM_FindRareAbsentPattern(benchmark::State& state) {
  CMappedFile file;
  OpenOrAbort(file, BenchProgram::Get().Path());
  file.SetPattern("M99\r\n");
  for (auto _ : state) {
    if (file.Find(0) != kNotFound) state.SkipWithError("the absent pattern was found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_FindRareAbsentPattern)->Unit(benchmark::kMillisecond);

// The yardsticks: memchr for a byte the program never holds, and memmem for
// the same absent pattern.
void BM_MemchrAbsentByte(benchmark::State& state) {
  CMappedFile file;
  OpenOrAbort(file, BenchProgram::Get().Path());
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(file.Data(), 0xFF, file.Length()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_MemchrAbsentByte)->Unit(benchmark::kMillisecond);

void BM_MemmemAbsentPattern(benchmark::State& state) {
  CMappedFile file;
  OpenOrAbort(file, BenchProgram::Get().Path());
  const std::string pattern = BuildLiftPattern("99.");
  for (auto _ : state) {
    benchmark::DoNotOptimize(::memmem(file.Data(), file.Length(), pattern.data(), pattern.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_MemmemAbsentPattern)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvel::bench
