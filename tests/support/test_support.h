#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lift_checks.h"
#include "stream_io.h"

namespace zarvel {

// How a failed expectation shows checks: "line 14 rapid-at-depth", and a
// list of them, the first 32 and how many in all.
void PrintTo(const LiftCheck& check, std::ostream* out);
void PrintTo(const LiftChecks& checks, std::ostream* out);

}  // namespace zarvel

namespace zarvel::test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  enum Medium {
    kDisk,    // in /tmp
    kMemory,  // on a memory file system where there is one: flushing costs nothing
  };
  explicit TempDir(Medium medium = kDisk);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

 private:
  std::string m_path;
};

// Lines joined and each ended by CR LF: Crlf({"G00Z50.", "Z2."}).
std::string Crlf(const std::vector<std::string>& lines);

// A small program with a tool line, a safe height and two lifts, and what
// converting it gives.
std::string TwoLiftProgram();
std::string TwoLiftProgramConverted();
// A program whose second conversion differs from its first: converted once,
// the lift to 50 goes; converted again, the first G00Z left (to 10) would be
// taken as the safe height and its lift would go too.
std::string ProgramASecondPassChanges();

// A WriteFn that appends what it is given to `output`.
WriteFn AppendTo(std::string* output);

// The checks of `program`'s lifts, read from memory in blocks of
// `blockSize`; nullopt when the analysis fails.
std::optional<LiftChecks> ChecksIn(std::string_view program, std::size_t blockSize = kStreamBlock);

// The 0-based ordinals of the lifts the check calls risky in `program`: the
// lifts a default conversion keeps.
std::vector<std::uint32_t> RiskyLiftsOf(const std::string& program);

// The dialog's messages without what follows a converted message about the
// time saved ("，节省约 2 秒"), which the reference model does not estimate.
std::vector<std::string> WithoutSavings(std::vector<std::string> messages);

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// A file of `size` bytes that takes no room on disk.
void MakeSparseFile(const std::string& path, unsigned long long size);
// The names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& path);
// The path through which another program of the runner's own reaches the
// file `path`: the name itself while it leads to a file; else, for a
// working copy that no name leads to, this process's newest descriptor of
// a file without a name in that folder (through /proc/self/fd, as any
// program of the same user may); else `path`.
std::string ReachFile(const std::string& path);
// The bytes of every *.nc file in a folder, in the order of their names.
std::vector<std::string> ProgramsIn(const std::string& folder);

}  // namespace zarvel::test
