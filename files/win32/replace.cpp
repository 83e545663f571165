/*
 * Replaces a program's content in one of two ways. PutInPlace dresses a finished file in the
 * program's security and attributes and renames it over the program, so the name then leads to
 * another file; CopyBack rewrites the program's own file and keeps a copy of the original until
 * the new content is flushed. OpenReplaceable tells beforehand whether the program is still the
 * expected one and can be written. Both ways use up the replacement file, on failure too.
 */
#include "replace.h"

#include <vector>

#include <aclapi.h>

#include "ledger.h"
#include "win32_text.h"

namespace zarvel::win32 {
namespace {

// The attributes a new version takes from the program it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The caller reads the failure code before this call, so the deletion's own last error cannot take
// its place in the cause.
bool RemoveAndFail(const std::wstring& replacement, FileError* error, const std::string& path,
                   DWORD code) {
  ::DeleteFileW(replacement.c_str());
  return Fail(error, path, code);
}

// Gives the file `to` the owner, group and ACL of the file `from`, as far
// as this process may: an owner it may not give is left, an ACL it may not
// set fails.
DWORD CopySecurity(const std::wstring& from, const std::wstring& to) {
  // These three will point into the block that `descriptor` owns, so it is freed only after the
  // last call that uses them.
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const SECURITY_INFORMATION what =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  std::wstring source = from;
  DWORD code = ::GetNamedSecurityInfoW(source.data(), SE_FILE_OBJECT, what, &owner, &group, &dacl,
                                       nullptr, &descriptor);
  // A file system that keeps no security has nothing to copy, which counts as done.
  if (code != ERROR_SUCCESS) return code == ERROR_NOT_SUPPORTED ? ERROR_SUCCESS : code;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  // Whether the ACL is shut off from inheritance is not part of the ACL itself. Without this flag,
  // a program whose ACL is protected would be replaced by a file that also takes on the entries of
  // its folder.
  const SECURITY_INFORMATION protection = (control & SE_DACL_PROTECTED)
                                              ? PROTECTED_DACL_SECURITY_INFORMATION
                                              : UNPROTECTED_DACL_SECURITY_INFORMATION;
  // Owner and group go in a call of their own whose result is ignored: in one call with the ACL, a
  // refused owner would keep the ACL from being set as well.
  std::wstring name = to;
  ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner, group,
                          nullptr, nullptr);
  code =
      ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | protection,
                              nullptr, nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
  return code == ERROR_NOT_SUPPORTED || code == ERROR_CALL_NOT_IMPLEMENTED ? ERROR_SUCCESS : code;
}

// Copies the content of the file open on `program` to a fresh file beside
// it, flushed and noted in the ledger as its original.
FileHandle KeepOriginalBeside(Ledger& ledger, const std::string& target, HANDLE program,
                              const BY_HANDLE_FILE_INFORMATION& info, std::string* name,
                              FileError* error) {
  FileHandle copy =
      CreateFreshFile(ledger, target, GENERIC_READ | GENERIC_WRITE | DELETE, name, error);
  if (!copy.Valid()) return copy;
  const DWORD code = CopyContent(program, copy.Get());
  // The note is written only once the copy is complete and flushed, so the ledger names no
  // half-written file as an original.
  if (code == ERROR_SUCCESS && ledger.NoteOriginal(copy.Get(), *name, info, target, error)) {
    return copy;
  }
  // CopyContent only returns a code, so its failure is put into *error here; NoteOriginal was
  // given `error` itself.
  if (code != ERROR_SUCCESS) Fail(error, *name, code);
  DeleteOpenFile(copy.Get(), FileApiPath(*name));
  return FileHandle();
}

}  // namespace

FileHandle OpenReplaceable(const std::string& path, const FileIdentity& expected,
                           BY_HANDLE_FILE_INFORMATION* info, FileError* error) {
  // This first open asks for attributes only and shares everything, so it works on a program in
  // use too: a changed or read-only program is then reported as such and not as in use.
  FileHandle look = OpenRegular(path, {FILE_READ_ATTRIBUTES, kShareAll, true}, info, error);
  if (!look.Valid()) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) FailChanged(error, path);
    return look;
  }
  if (IdentityOf(look.Get(), *info) != expected) {
    FailChanged(error, path);
    return FileHandle();
  }
  if (info->dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    Fail(error, path, ERROR_ACCESS_DENIED);
    return FileHandle();
  }
  // Another file may have taken the name since the first look, so the identity is checked again on
  // the handle that is returned. This open also fills *info anew.
  FileHandle open = OpenRegular(path, {GENERIC_WRITE | DELETE, FILE_SHARE_READ, true}, info, error);
  if (open.Valid() && IdentityOf(open.Get(), *info) != expected) {
    FailChanged(error, path);
    return FileHandle();
  }
  return open;
}

bool TakeSecurityAndAttributes(const std::string& from, const std::string& to, FileError* error) {
  const DWORD code = CopySecurity(FileApiPath(from), FileApiPath(to));
  if (code != ERROR_SUCCESS) return Fail(error, to, code);
  const DWORD attributes = ::GetFileAttributesW(FileApiPath(from).c_str());
  // An archive, hidden and read-only file (0x23) passes on 0x22. With nothing to keep, or
  // attributes that cannot be read, the file gets FILE_ATTRIBUTE_NORMAL, which is valid only
  // alone.
  const DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kKeptAttributes;
  ::SetFileAttributesW(FileApiPath(to).c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  return true;
}

bool PutInPlace(const std::string& target, const std::string& replacement, DWORD attributes,
                FileError* error) {
  const std::wstring wideReplacement = FileApiPath(replacement);
  const DWORD code = CopySecurity(FileApiPath(target), wideReplacement);
  if (code != ERROR_SUCCESS) return RemoveAndFail(wideReplacement, error, target, code);
  const DWORD kept = attributes & kKeptAttributes;
  ::SetFileAttributesW(wideReplacement.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
  // which could stop halfway.
  if (!::MoveFileExW(wideReplacement.c_str(), FileApiPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return RemoveAndFail(wideReplacement, error, target, InUseOr(::GetLastError(), target));
  }
  return true;
}

bool CopyBack(Ledger& ledger, const std::string& target, const std::string& replacement,
              const FileIdentity& expected, FileError* error) {
  const std::wstring wideReplacement = FileApiPath(replacement);
  BY_HANDLE_FILE_INFORMATION info{};
  // Nobody else may have the program open while it is rewritten.
  FileHandle into = OpenRegular(target, {GENERIC_READ | GENERIC_WRITE, 0, true}, &info, error);
  // From here each step runs only if the one before succeeded, and any failure ends in the one
  // exit at `!original.Valid()`, before a byte of the program is written.
  const bool same = into.Valid() && IdentityOf(into.Get(), info) == expected;
  if (into.Valid() && !same) FailChanged(error, target);
  FileHandle from;
  BY_HANDLE_FILE_INFORMATION made{};
  if (same) {
    from = OpenRegular(replacement, {GENERIC_READ, FILE_SHARE_READ, false}, &made, error);
  }
  std::string originalName;
  FileHandle original;
  if (from.Valid() && ledger.NoteCopyBack(from.Get(), replacement, info, target, error)) {
    original = KeepOriginalBeside(ledger, target, into.Get(), info, &originalName, error);
  }
  if (!original.Valid()) {
    // `from` is open without sharing deletion, so it has to be closed before the file can be
    // deleted by name.
    from.Reset();
    ::DeleteFileW(wideReplacement.c_str());
    return false;
  }
  // The conversion stays until the original goes: with the two, a later
  // run can tell what a stopped copy-back left in the program.
  const DWORD code = CopyContent(from.Get(), into.Get());
  if (code == ERROR_SUCCESS) {
    DeleteOpenFile(original.Get(), FileApiPath(originalName));
    from.Reset();
    ::DeleteFileW(wideReplacement.c_str());
    return true;
  }
  // The program may now hold part of the new content, so the original is written back through the
  // same handle, which has kept others out all along.
  const DWORD restored = CopyContent(original.Get(), into.Get());
  from.Reset();
  ::DeleteFileW(wideReplacement.c_str());
  if (restored == ERROR_SUCCESS) {
    DeleteOpenFile(original.Get(), FileApiPath(originalName));
    return Fail(error, target, code);
  }
  // The cause stays the failure of the first copy, not that of the restore; the original is left
  // on disk and named, as the program may be incomplete.
  Fail(error, target, code);
  return KeptAs(error, FileError::Kept::kOriginal, originalName);
}

}  // namespace zarvel::win32
