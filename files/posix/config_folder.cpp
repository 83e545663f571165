/*
 * Finds the user's configuration folder from the environment, builds file paths inside it, and
 * tells a missing file from other failures.
 */
#include "config_folder.h"

#include <cerrno>
#include <cstdlib>

namespace zarvel {

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value counts as unset, and HOME is tried next.
  if (config && config[0] == '/') return std::string(config) + "/zarvel";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/zarvel";
  return std::string();
}

std::string UserConfigFile(const std::string& name) {
  const std::string folder = UserConfigFolder();
  return folder.empty() ? folder : folder + "/" + name;
}

bool IsNotFound(const FileError& error) {
  return error.code == FileError::Code::kSystem &&
         (error.system == ENOENT || error.system == ENOTDIR);
}

}  // namespace zarvel
