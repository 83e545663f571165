// The steps of the convert command and the making of the working copy, each
// on a fresh working copy; the preparation is not timed.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_program.h"
#include "compaction.h"
#include "file_error_text.h"
#include "file_operations.h"
#include "nc_analysis.h"
#include "tool_param.h"
#include "write_compacted.h"

namespace zarvel::bench {
namespace {

// The working copy, as the browse command leaves it.
void MakeWorkingCopy(const std::string& path) {
  BenchProgram::Get().CopyTo(path);
}

// The working copy, marked as the convert command leaves it before writing.
void MarkWorkingCopy(CMappedFile& file, const std::string& path) {
  MakeWorkingCopy(path);
  OpenOrAbort(file, path);
  file.SetPattern(BuildLiftPattern("50."));
  file.MarkLifts();
  MarkToolParam(file);
}

void BM_CopyToFresh(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  LocalFileSystem fs;
  for (auto _ : state) {
    FileError error;
    FreshCopy copy;
    if (!CopyToFresh(fs, program.Path(), program.Beside("copy.nc"), "copy", Durability::kScratch,
                     &copy, &error)) {
      state.SkipWithError(DescribeFileError(error).c_str());
    }
    fs.Remove(copy.name);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.Bytes()));
}
BENCHMARK(BM_CopyToFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkLifts(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  const std::string work = program.Beside("work.nc");
  for (auto _ : state) {
    state.PauseTiming();
    MakeWorkingCopy(work);
    CMappedFile file;
    OpenOrAbort(file, work);
    file.SetPattern(BuildLiftPattern("50."));
    state.ResumeTiming();
    file.MarkLifts();
    state.PauseTiming();
    file.Close();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.Bytes()));
}
BENCHMARK(BM_MarkLifts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compaction into a new file, closed without flushing it to the disk.
void BM_WriteCompacted(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  CMappedFile file;
  MarkWorkingCopy(file, program.Beside("work.nc"));
  LocalFileSystem fs;
  for (auto _ : state) {
    FileError error;
    std::string name;
    std::unique_ptr<OutputFile> out =
        fs.CreateFresh(program.Beside("out.nc"), Durability::kScratch, &name, &error);
    if (!out || !WriteCompacted(file.Data(), file.Length(), *out, &error) ||
        !out->Commit(nullptr, &error)) {
      state.SkipWithError(DescribeFileError(error).c_str());
    }
    fs.Remove(name);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_WriteCompacted)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole write of the convert command: compaction, flush to the disk and
// the atomic replace.
void BM_SaveCompacted(benchmark::State& state) {
  const BenchProgram& program = BenchProgram::Get();
  CMappedFile file;
  MarkWorkingCopy(file, program.Beside("work.nc"));
  LocalFileSystem fs;
  program.CopyTo(program.Beside("out.nc"));
  for (auto _ : state) {
    FileError error;
    FileIdentity current;
    const std::string out = program.Beside("out.nc");
    if (!fs.Identify(out, &current, &error) || !file.SaveCompacted(fs, out, current, {}, &error)) {
      state.SkipWithError(DescribeFileError(error).c_str());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Length()));
}
BENCHMARK(BM_SaveCompacted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zarvel::bench
