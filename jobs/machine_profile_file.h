#pragma once

// The machine profile of the estimates, read from its file: the one a user
// names, or machine.conf in the user's configuration folder
// (UserConfigFolder), where the defaults hold while there is none.

#include <string>

#include "file_system.h"
#include "machine_profile.h"

namespace zarvel {

constexpr char kMachineProfileName[] = "machine.conf";

struct ProfileLoad {
  enum class Status {
    kDefaults,    // no profile file: the defaults hold
    kLoaded,      // read from `path`
    kUnreadable,  // `path` could not be read: see `error`
    kMalformed,   // `path` is not a profile: see `problem`
  };
  Status status = Status::kDefaults;
  std::string path;  // the file read, or looked for
  FileError error;
  ProfileProblem problem;

  bool Failed() const { return status == Status::kUnreadable || status == Status::kMalformed; }
};

// Reads the profile at `path` over *profile. A file that does not exist
// leaves *profile as it is (kDefaults) unless `mustExist`; any other failure
// leaves it as it is too, and says why.
ProfileLoad LoadMachineProfile(FileSystem& fs, const std::string& path, bool mustExist,
                               MachineProfile* profile);

// LoadMachineProfile of machine.conf in the user's configuration folder;
// kDefaults where there is no such folder.
ProfileLoad LoadUserMachineProfile(FileSystem& fs, MachineProfile* profile);

}  // namespace zarvel
