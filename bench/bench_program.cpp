/*
 * Generates one NC program in a temporary folder and keeps its path, size and lift count as the
 * reference for the benchmarks. The first Get builds it, and the static object's destructor clears
 * the folder at normal exit. A failed step prints its reason and ends the run with status 1.
 */
#include "bench_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "file_error_text.h"
#include "file_operations.h"
#include "nc_generator.h"

namespace zarvel::bench {
namespace {

[[noreturn]] void Abort(const std::string& why) {
  std::fprintf(stderr, "zarvel-bench-engine: %s\n", why.c_str());
  std::exit(1);
}

std::uint64_t SizeFromEnvironment() {
  const char* text = std::getenv("ZARVEL_BENCH_BYTES");
  if (!text || !*text) return 180000000;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull stops at the first character that is no digit: "10M" leaves `end` at the M and is
  // refused, as is "0".
  if (*end != '\0' || value == 0) Abort(std::string("ZARVEL_BENCH_BYTES is no size: ") + text);
  return value;
}

std::string MakeFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvel-bench-XXXXXX";
  // mkdtemp writes the real name over the X's, so `pattern` then holds the folder made.
  if (!::mkdtemp(pattern.data())) Abort("cannot make a folder from " + pattern);
  return pattern;
}

}  // namespace

const BenchProgram& BenchProgram::Get() {
  static const BenchProgram program;
  return program;
}

BenchProgram::BenchProgram() : m_folder(MakeFolder()), m_path(m_folder + "/program.nc") {
  NcGenOptions options;
  options.maxBytes = SizeFromEnvironment();
  NcGenStats stats;
  std::string error;
  if (!GenerateNcFile(m_path, options, &stats, &error)) Abort(error);
  m_bytes = stats.bytes;
  m_lifts = stats.lifts;
}

BenchProgram::~BenchProgram() {
  // Benchmarks leave only files named in this folder behind.
  for (const char* name : {"program.nc", "work.nc", "out.nc", "copy.nc"}) {
    // Files that no benchmark made are simply not found; rmdir needs the folder empty.
    std::remove(Beside(name).c_str());
  }
  ::rmdir(m_folder.c_str());
}

void BenchProgram::CopyTo(const std::string& path) const {
  LocalFileSystem fs;
  FileError error;
  FreshCopy copy;
  // The copy is made under a name of its own, then moved to `path`.
  if (!CopyToFresh(fs, m_path, path, path, Durability::kScratch, &copy, &error) ||
      !fs.MoveInto(copy.name, path, &error)) {
    Abort(DescribeFileError(error));
  }
}

void OpenOrAbort(CMappedFile& file, const std::string& path) {
  file.SetFileName(path);
  if (!file.Open()) Abort("cannot map " + path);
}

}  // namespace zarvel::bench
