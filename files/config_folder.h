#pragma once

// Where the user's settings of this program live, and whether a file error
// says only that a file is not there.

#include <string>

#include "file_system.h"

namespace zarvel {

// $XDG_CONFIG_HOME/zarvel, else ~/.config/zarvel; %APPDATA%\Zarvel on
// Windows. Empty where neither can be told.
std::string UserConfigFolder();

// The file `name`, in the user's configuration folder ("/" or "\"
// between them); empty where there is no such folder.
std::string UserConfigFile(const std::string& name);

// The error says that the file (or a folder on its way) does not exist.
bool IsNotFound(const FileError& error);

}  // namespace zarvel
