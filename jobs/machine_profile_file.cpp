/*
 * Reads a profile into one bounded buffer and lets ParseMachineProfile decide between loaded and
 * malformed. A failed open or read returns before the parse, so *profile is untouched. The user's
 * own profile takes the same route, with absence allowed.
 */
#include "machine_profile_file.h"

#include <vector>

#include "config_folder.h"

namespace zarvel {

ProfileLoad LoadMachineProfile(FileSystem& fs, const std::string& path, bool mustExist,
                               MachineProfile* profile) {
  ProfileLoad load;
  load.path = path;
  std::unique_ptr<InputFile> in = fs.OpenForReading(path, &load.error);
  if (!in) {
    const bool absent = !mustExist && IsNotFound(load.error);
    load.status = absent ? ProfileLoad::Status::kDefaults : ProfileLoad::Status::kUnreadable;
    // The not-found error is dropped, so that kDefaults carries no failure.
    if (absent) load.error = FileError();
    return load;
  }
  // One byte more than a profile may have tells a file that is too long.
  std::vector<unsigned char> bytes(kMaxProfileBytes + 1);
  std::size_t size = 0;
  // One read may give fewer bytes than asked for, so this goes on until a read gives none or the
  // buffer is full.
  while (size < bytes.size()) {
    std::size_t got = 0;
    if (!in->Read(bytes.data() + size, bytes.size() - size, &got, &load.error)) {
      load.status = ProfileLoad::Status::kUnreadable;
      return load;
    }
    if (got == 0) break;
    size += got;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), size);
  load.status = ParseMachineProfile(text, profile, &load.problem) ? ProfileLoad::Status::kLoaded
                                                                  : ProfileLoad::Status::kMalformed;
  return load;
}

ProfileLoad LoadUserMachineProfile(FileSystem& fs, MachineProfile* profile) {
  const std::string path = UserConfigFile(kMachineProfileName);
  if (path.empty()) return ProfileLoad();
  return LoadMachineProfile(fs, path, false, profile);
}

}  // namespace zarvel
