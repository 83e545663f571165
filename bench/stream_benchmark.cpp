// The streaming path over the program held in memory: read a block at a
// time (each block copied, as a read would), scanned and, for the
// conversion, compacted into an output buffer of its own. No file is touched,
// so these are the engine's own costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_program.h"
#include "checked_convert.h"
#include "stream_analyse.h"
#include "stream_convert.h"
#include "stream_io.h"

namespace zarvel::bench {
namespace {

// The program's bytes, read once.
const std::vector<unsigned char>& ProgramBytes() {
  static const std::vector<unsigned char> bytes = [] {
    CMappedFile file;
    OpenOrAbort(file, BenchProgram::Get().Path());
    return std::vector<unsigned char>(file.Data(), file.Data() + file.Length());
  }();
  return bytes;
}

// A WriteFn that fills `output` from its start, as large as the program.
WriteFn WriteFromStart(std::vector<unsigned char>& output) {
  return [&output, written = std::size_t{0}](const unsigned char* data, std::size_t size) mutable {
    std::memcpy(output.data() + written, data, size);
    written += size;
    return true;
  };
}

void BM_StreamConvert(benchmark::State& state) {
  const std::vector<unsigned char>& program = ProgramBytes();
  std::vector<unsigned char> output(program.size());
  StreamConvertOptions options;
  options.blockSize = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const WriteFn write = WriteFromStart(output);
    StreamConversion result;
    StreamConvert(ReadFromMemory(program.data(), program.size()), write, options, &result);
    if (result.analysis.liftCount != BenchProgram::Get().Lifts() || !result.toolParamRemoved) {
      state.SkipWithError("the lifts or the tool parameter differ from the generator's");
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_StreamConvert)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The default conversion read once: the lifts checked as the program is
// converted (CheckedConvert), the risky ones kept.
void BM_CheckedConvert(benchmark::State& state) {
  const std::vector<unsigned char>& program = ProgramBytes();
  std::vector<unsigned char> output(program.size());
  for (auto _ : state) {
    const WriteFn write = WriteFromStart(output);
    CheckedConversion result;
    CheckedConvert(ReadFromMemory(program.data(), program.size()), write, StreamConvertOptions{},
                   4 << 20, &result);
    if (result.stream.analysis.liftCount != BenchProgram::Get().Lifts() || !result.settled ||
        result.checks.size() != result.stream.analysis.liftCount) {
      state.SkipWithError("the lifts differ from the generator's, or a lift was not decided");
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_CheckedConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's own cost: the program fed where it stands, a block at a time,
// as from a mapping (no read copy), and the compacted output only counted
// (no write copy).
void BM_StreamConverter(benchmark::State& state) {
  const std::vector<unsigned char>& program = ProgramBytes();
  const std::size_t block = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::size_t written = 0;
    const WriteFn write = [&written](const unsigned char* data, std::size_t size) {
      benchmark::DoNotOptimize(data);
      written += size;
      return true;
    };
    StreamConverter converter(write, StreamConvertOptions{});
    for (std::size_t at = 0; at < program.size(); at += block) {
      converter.Feed(program.data() + at, std::min(block, program.size() - at));
    }
    converter.Finish();
    if (converter.Result().analysis.liftCount != BenchProgram::Get().Lifts()) {
      state.SkipWithError("lift count differs from the generator's");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_StreamConverter)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The analysis alone (range 0), with the lift lines and the lift checks
// (range 1), as --check and --refuse-risky ask for them.
void BM_StreamAnalyse(benchmark::State& state) {
  const std::vector<unsigned char>& program = ProgramBytes();
  StreamAnalyseOptions options;
  options.wantLiftLines = options.wantChecks = state.range(0) != 0;
  for (auto _ : state) {
    StreamAnalysis result;
    StreamAnalyse(ReadFromMemory(program.data(), program.size()), options, &result);
    if (result.analysis.liftCount != BenchProgram::Get().Lifts()) {
      state.SkipWithError("lift count differs from the generator's");
    }
    if (options.wantChecks && result.checks.size() != result.analysis.liftCount) {
      state.SkipWithError("a lift was not checked");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_StreamAnalyse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-pass marking of a copy in memory; the copy is not timed.

}  // namespace
}  // namespace zarvel::bench
