/*
 * Gives a test a temporary folder of its own under /tmp and small helpers to write, read and list
 * files there. The folder lives as long as its TempDir object: the constructor makes it and the
 * destructor removes it through a shell command. A failed write or read is thrown, so a test stops
 * where its preparation went wrong.
 */
#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zarvel::test {

TempDir::TempDir() {
  std::string pattern = "/tmp/zarvel-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // By now mkdtemp has put the real name in place of the X's.
  m_path = pattern;
}

TempDir::~TempDir() {
  // Folders made read-only by a test are opened up again first.
  std::string command = "chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'";
  if (std::system(command.c_str()) != 0) {
    // Nothing more to do: the folder lies in /tmp.
  }
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Binary mode and truncation make the file hold exactly `bytes`, whatever it held before.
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
  // With lstat a dangling link counts as existing, where stat would fail on it.
  return ::lstat(path.c_str(), &st) == 0;
}

void MakeSparseFile(const std::string& path, unsigned long long size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  // readdir promises no order, so sorting is what lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zarvel::test
