/*
 * Builds paths under the user's APPDATA folder, empty when that is unset or too long, and
 * recognises errors for missing files.
 */
#include "config_folder.h"

#include <windows.h>

#include "win32_text.h"

namespace zarvel {

std::string UserConfigFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", buffer, MAX_PATH);
  // When the value does not fit, n is the size needed and the buffer must not be read.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return win32::Narrow(std::wstring(buffer, n)) + "\\Zarvel";
}

std::string UserConfigFile(const std::string& name) {
  const std::string folder = UserConfigFolder();
  return folder.empty() ? folder : folder + "\\" + name;
}

bool IsNotFound(const FileError& error) {
  return error.code == FileError::Code::kSystem &&
         (error.system == ERROR_FILE_NOT_FOUND || error.system == ERROR_PATH_NOT_FOUND);
}

}  // namespace zarvel
