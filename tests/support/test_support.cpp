/*
 * Supplies the tests with small NC programs, runs the streaming analysis on them from memory, and
 * does the file work around them. RiskyLiftsOf goes through ChecksIn, which reads the program in
 * blocks and hands back its lift checks. A TempDir owns its folder from constructor to destructor,
 * so paths built from it are good only while the object lives. Reading or writing a file throws on
 * failure, while ListDir answers with an empty list; ReachFile and ProgramsIn are built on
 * ListDir.
 */
#include "test_support.h"

#include "zarvel_texts.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "risky_lifts.h"
#include "stream_analyse.h"
#include "stream_io.h"

namespace zarvel {

void PrintTo(const LiftCheck& check, std::ostream* out) {
  *out << "line " << check.line << " " << LiftRiskName(check.kind);
}

void PrintTo(const LiftChecks& checks, std::ostream* out) {
  constexpr std::size_t kShown = 32;
  std::size_t shown = 0;
  *out << "{";
  for (const LiftCheck check : checks) {
    // Tested before printing, so a list of exactly 32 ends without dots; with 33, the last one is
    // replaced by ", ... 33 in all".
    if (shown == kShown) {
      *out << ", ... " << checks.size() << " in all";
      break;
    }
    *out << (shown++ == 0 ? "" : ", ");
    PrintTo(check, out);
  }
  *out << "}";
}

}  // namespace zarvel

namespace zarvel::test {

TempDir::TempDir(Medium medium) {
  const char* tmp = std::getenv("TMPDIR");
  // /tmp stays as the fallback when TMPDIR names a folder that cannot be written.
  std::vector<std::string> bases = {tmp ? tmp : "/tmp", "/tmp"};
  if (medium == kMemory) bases.insert(bases.begin(), "/dev/shm");
  for (const std::string& base : bases) {
    // mkdtemp writes the real name over the X's in place, so each base needs a fresh pattern, and
    // afterwards the pattern is the folder's path.
    std::string pattern = base + "/zarvel-test-XXXXXX";
    if (::access(base.c_str(), W_OK) == 0 && ::mkdtemp(pattern.data())) {
      m_path = pattern;
      return;
    }
  }
  throw std::runtime_error("no folder for test files");
}

TempDir::~TempDir() {
  // Deepest first, links removed as links.
  ::nftw(
      m_path.c_str(),
      [](const char* path, const struct stat*, int, FTW*) {
        ::remove(path);  // what cannot go stays in the temporary folder
        // Any other value would end the walk at this entry and leave the rest.
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string TwoLiftProgram() {
  return Crlf({"%", "T0 (D6)", "G00Z50.", "X1.", "Z2.", "G00Z50.", "Z2.", "G01X5.", "M30"});
}

std::vector<std::string> WithoutSavings(std::vector<std::string> messages) {
  for (std::string& message : messages) {
    const std::size_t saving = message.find(texts::kSavedAbout);
    const std::size_t under = message.find(texts::kSavedUnderSecond);
    // A text that is not found gives npos, the largest value, so min picks the one that is there;
    // with neither, substr keeps the whole message.
    message = message.substr(0, std::min(saving, under));
  }
  return messages;
}

std::optional<LiftChecks> ChecksIn(std::string_view program, std::size_t blockSize) {
  StreamAnalyseOptions options;
  options.wantChecks = true;
  options.blockSize = blockSize;
  StreamAnalysis result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(program.data());
  if (!StreamAnalyse(ReadFromMemory(bytes, program.size()), options, &result)) return std::nullopt;
  return std::move(result.checks);
}

std::vector<std::uint32_t> RiskyLiftsOf(const std::string& program) {
  // A failed analysis is passed on as an empty set of checks; use ChecksIn where the two must be
  // told apart.
  return RiskyOrdinals(ChecksIn(program).value_or(LiftChecks()));
}

std::string ProgramASecondPassChanges() {
  return Crlf({"%", "G01Z60.F300", "G00Z50.", "Z5.", "G01X1.", "G00Z10.", "Z3.", "G01X2.", "M30"});
}

WriteFn AppendTo(std::string* output) {
  // Only the pointer is captured, so `output` must outlive the returned function.
  return [output](const unsigned char* data, std::size_t size) {
    output->append(reinterpret_cast<const char*>(data), size);
    return true;
  };
}

std::string TwoLiftProgramConverted() {
  // Compared with TwoLiftProgram, "T0 (D6)" and the second "G00Z50." are gone, and the "Z2." after
  // that lift has an apostrophe in place of its Z.
  return Crlf({"%", "G00Z50.", "X1.", "Z2.", "'2.", "G01X5.", "M30"});
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a link that leads nowhere still exists here; ReachFile uses
  // stat and sees no file there.
  return ::lstat(path.c_str(), &st) == 0;
}

void MakeSparseFile(const std::string& path, unsigned long long size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The file is emptied on opening and then extended without writing, so its bytes read as zeros.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    throw std::runtime_error("cannot make " + path);
  }
  ::close(fd);
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  // readdir promises no order, and tests compare these lists directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReachFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return path;
  const std::string folder = path.substr(0, path.find_last_of('/'));
  // A file made with O_TMPFILE shows as "<folder>/#<inode> (deleted)".
  const std::string prefix = folder + "/#";
  const std::string unnamed = " (deleted)";
  int newest = -1;
  for (const std::string& fd : ListDir("/proc/self/fd")) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + fd;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    // The listing also names the descriptor it was read through, closed by now, so its readlink
    // fails and it is skipped.
    if (n <= 0) continue;
    const std::string to(target, static_cast<std::size_t>(n));
    // The size test comes first because the subtraction below would wrap round for a shorter
    // target.
    if (to.rfind(prefix, 0) == 0 && to.size() > unnamed.size() &&
        to.compare(to.size() - unnamed.size(), unnamed.size(), unnamed) == 0) {
      // The highest number counts as the newest. It is compared as a number because ListDir sorts
      // as text, with "10" before "9".
      newest = std::max(newest, std::atoi(fd.c_str()));
    }
  }
  return newest < 0 ? path : "/proc/self/fd/" + std::to_string(newest);
}

std::vector<std::string> ProgramsIn(const std::string& folder) {
  std::vector<std::string> programs;
  for (const std::string& name : ListDir(folder)) {
    // The suffix is matched in lower case only, and a file named just ".nc" is passed over.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".nc") == 0) {
      programs.push_back(ReadFile(folder + "/" + name));
    }
  }
  return programs;
}

}  // namespace zarvel::test
