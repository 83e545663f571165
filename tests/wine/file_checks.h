#pragma once

// The checks of the Windows file layer that zarvel-file-checks runs under
// Wine, each in a folder of its own, and the small helpers they share.

#include <windows.h>

#include <string>
#include <vector>

#include "check_log.h"
#include "file_system.h"

namespace zarvel::wine_test {

struct FileCheckContext {
  std::string root;  // an empty folder of our own, with a backslash at the end
  CCheckLog log;
  LocalFileSystem fs;

  // A new empty folder under the root, with a backslash at the end.
  std::string Folder(const std::string& name);
};

// The whole content of a file; "(unreadable)" when it cannot be read.
std::string ReadAll(const std::string& path);
bool WriteAll(const std::string& path, const std::string& bytes);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> Listing(const std::string& folder);
// A committed fresh file named after `base` holding `bytes`; its name.
std::string MakeFresh(LocalFileSystem& fs, const std::string& base, const std::string& bytes);
// Another program's open of `path`; INVALID_HANDLE_VALUE when refused.
HANDLE OpenAs(const std::string& path, DWORD access, DWORD share);
// Moves the last write time of `path` one second on.
bool Touch(const std::string& path);
std::string Names(const std::vector<std::string>& names);

void CheckHolders(FileCheckContext& ctx);
void CheckReadOnlyProgram(FileCheckContext& ctx);
void CheckChangedProgram(FileCheckContext& ctx);
void CheckAttributesKept(FileCheckContext& ctx);
void CheckHardLinks(FileCheckContext& ctx);
void CheckChangedBetweenBrowseAndConvert(FileCheckContext& ctx);
void CheckFreshFilesAndLeftovers(FileCheckContext& ctx);
void CheckRemoveIfSame(FileCheckContext& ctx);
void CheckNameLengths(FileCheckContext& ctx);
void CheckFoldersRefused(FileCheckContext& ctx);
void CheckMoveInto(FileCheckContext& ctx);
void CheckBackups(FileCheckContext& ctx);
void CheckStoppedCopyBack(FileCheckContext& ctx);
void CheckLongPaths(FileCheckContext& ctx);
void CheckExtendedForm(FileCheckContext& ctx);
void CheckHeldOpen(FileCheckContext& ctx);

}  // namespace zarvel::wine_test
