#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace zarvel::test {

// The status of the file `path` names (links followed); a failure fails the test.
inline struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

}  // namespace zarvel::test
