#include "leftovers.h"

#include "handle.h"
#include "win32_text.h"

namespace zarvel::win32 {
namespace {

bool IsAlphanumeric(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

// Names are compared as Windows compares them: without regard to case.
bool IsFreshNameOf(const std::wstring& name, const std::wstring& prefix) {
  if (name.size() != prefix.size() + kFreshUniqueLength) return false;
  if (::CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.data(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!IsAlphanumeric(name[i])) return false;
  }
  return true;
}

// A live process has each of its fresh files open without sharing; a file
// that opens here without sharing was left by a run that ended abruptly.
void RemoveIfUnheld(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle file = OpenRegular(path, {DELETE | FILE_READ_ATTRIBUTES, 0, false}, &info, nullptr);
  if (file.Valid()) DeleteOpenFile(file.Get(), Widen(path));
}

}  // namespace

void RemoveUnheldFreshFiles(const std::string& base) {
  const std::string folder = FolderPrefixOf(base);
  const std::wstring prefix = Widen(NameOf(base) + kFreshSuffix);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((Widen(folder) + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (IsFreshNameOf(found.cFileName, prefix)) RemoveIfUnheld(folder + Narrow(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace zarvel::win32
