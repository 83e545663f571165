// Reading the machine profile's file: there, not there, not readable, too
// long; the profile stays as it was unless the file is one.

#include <gtest/gtest.h>

#include "machine_profile_file.h"
#include "test_support.h"

namespace zarvel {
namespace {

// Puts profile texts of several sorts into a temporary folder and loads them through
// LocalFileSystem, so LoadMachineProfile meets real file errors. A table gives the status and
// rapid Z expected for each path. One loop then checks the status, the path handed back, the
// profile and both failure flags.
TEST(MachineProfileFileTest, ReadsAFileAndTellsWhyNot) {
  test::TempDir dir;
  LocalFileSystem fs(dir / "ledger");
  test::WriteFile(dir / "good.conf", "rapid_z = 3000\n");
  // A '#' starts a comment, so the length alone makes this text malformed.
  test::WriteFile(dir / "long.conf", std::string(kMaxProfileBytes + 10, '#'));
  test::WriteFile(dir / "bad.conf", "rapid_z = 3000\nrapid_z = 1\n");
  using Status = ProfileLoad::Status;
  const struct {
    const char* name;
    std::string path;
    // Decides what a missing file means: none.conf gives kDefaults when false and kUnreadable when
    // true.
    bool mustExist;
    Status status;
    double rapidZ;
  } cases[] = {
      {"a profile", dir / "good.conf", false, Status::kLoaded, 3000},
      {"none, and none needed", dir / "none.conf", false, Status::kDefaults, kDefaultRapidZ},
      {"none in a folder that is not there", dir / "none/machine.conf", false, Status::kDefaults,
       kDefaultRapidZ},
      {"none, but named", dir / "none.conf", true, Status::kUnreadable, kDefaultRapidZ},
      {"a folder", dir.Path(), false, Status::kUnreadable, kDefaultRapidZ},
      {"too long", dir / "long.conf", false, Status::kMalformed, kDefaultRapidZ},
      {"malformed", dir / "bad.conf", false, Status::kMalformed, kDefaultRapidZ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MachineProfile profile;
    const ProfileLoad load = LoadMachineProfile(fs, c.path, c.mustExist, &profile);
    EXPECT_EQ(load.status, c.status);
    EXPECT_EQ(load.path, c.path);
    EXPECT_EQ(profile.rapidZ, c.rapidZ);
    EXPECT_EQ(load.Failed(), c.status == Status::kUnreadable || c.status == Status::kMalformed);
    // A text that was read but refused fails the load without a file error.
    EXPECT_EQ(load.error.Failed(), c.status == Status::kUnreadable);
  }
}

}  // namespace
}  // namespace zarvel
