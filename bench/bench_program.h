#pragma once

// The NC program that the engine benchmarks work on: generated once per run
// into a folder of its own, removed at exit. ZARVEL_BENCH_BYTES sets its size
// (default 180000000, the size of the whole-run benchmark).

#include <cstdint>
#include <string>

#include "mapped_file.h"

namespace zarvel::bench {

class BenchProgram {
 public:
  // The one program of this run, generated on first use.
  static const BenchProgram& Get();

  ~BenchProgram();
  BenchProgram(const BenchProgram&) = delete;
  BenchProgram& operator=(const BenchProgram&) = delete;

  const std::string& Path() const { return m_path; }
  std::uint64_t Bytes() const { return m_bytes; }
  std::uint64_t Lifts() const { return m_lifts; }
  // A file name in the program's folder.
  std::string Beside(const std::string& name) const { return m_folder + "/" + name; }
  // Copies the program to `path`, unmarked; aborts the run on failure.
  void CopyTo(const std::string& path) const;

 private:
  BenchProgram();

  std::string m_folder;
  std::string m_path;
  std::uint64_t m_bytes = 0;
  std::uint64_t m_lifts = 0;
};

// Opens `path` as a working copy; aborts the run on failure.
void OpenOrAbort(CMappedFile& file, const std::string& path);

}  // namespace zarvel::bench
