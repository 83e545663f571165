#pragma once

// zarvel-cli run inside the test process, with the file layer of the test.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_main.h"
#include "test_support.h"

namespace zarvel::test {

// What one run of zarvel-cli gave.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunCliOn(FileSystem& fs, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::RunCli(fs, args, out, err);
  return {status, out.str(), err.str()};
}

// ProgramASecondPassChanges as zarvel-cli leaves it after one conversion and
// after two (the second with --again), read from "once.nc" and "twice.nc"
// in `dir`, and what the first conversion said.
struct ConvertedOnceAndTwice {
  std::string once;
  std::string twice;
  std::string firstSaid;
};

inline ConvertedOnceAndTwice ConvertOnceAndTwice(FileSystem& fs, const TempDir& dir) {
  const std::string once = dir / "once.nc";
  const std::string twice = dir / "twice.nc";
  WriteFile(once, ProgramASecondPassChanges());
  const CliRun first = RunCliOn(fs, {once});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  WriteFile(twice, ReadFile(once));
  EXPECT_EQ(RunCliOn(fs, {"--again", twice}).status, 0);
  ConvertedOnceAndTwice result{ReadFile(once), ReadFile(twice), first.out + first.err};
  EXPECT_NE(result.once, result.twice) << "the program must show a second pass";
  return result;
}

}  // namespace zarvel::test
