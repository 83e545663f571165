#include "file_system.h"

#include "file_io.h"
#include "handle.h"
#include "kept_on_commit.h"
#include "ledger.h"
#include "replace.h"
#include "win32_text.h"

namespace zarvel {

using win32::Fail;
using win32::FileApiPath;
using win32::FileHandle;
using win32::Widen;

namespace {

// A look at what a file is: it keeps nobody from reading, writing or
// deleting it, and nobody keeps it from being made.
constexpr win32::OpenHow kLook{FILE_READ_ATTRIBUTES, win32::kShareAll, true};

// The longest name one folder entry may have, in UTF-16 units.
constexpr std::size_t kMaxNameLength = 255;
// The longest path in the extended form (\\?\...), and its ending zero.
constexpr std::size_t kMaxExtendedPath = 32767;

// A new name for a file that could not be made: kExists for a name that is
// taken, kNoLinks where the file system gives no second names.
bool FailNaming(FileError* error, const std::string& name, DWORD code) {
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    return FailWith(error, name, FileError::Code::kTaken);
  }
  if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION ||
      code == ERROR_TOO_MANY_LINKS || code == ERROR_NOT_SAME_DEVICE) {
    return FailWith(error, name, FileError::Code::kNoLinks, static_cast<int>(code));
  }
  return Fail(error, name, code);
}

bool IsExtendedLength(const std::wstring& path) {
  return path.rfind(L"\\\\?\\", 0) == 0;
}

// "\\?\D:\jobs\part.nc" as "D:\jobs\part.nc", where that is short enough to
// be used as it is.
std::wstring PlainFormOf(const std::wstring& path) {
  if (!IsExtendedLength(path) || path.size() < 7 || path[5] != L':' || path[6] != L'\\') {
    return path;
  }
  std::wstring plain = path.substr(4);
  return plain.size() < MAX_PATH ? plain : path;
}

// The full path of the file open on `file`, links resolved; empty when the
// system cannot say.
std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

bool IsSymbolicLink(const std::wstring& path) {
  FileHandle link(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, win32::kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return link.Valid() &&
         ::GetFileInformationByHandleEx(link.Get(), FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

}  // namespace

// Every fresh file is named here from the start: there is none to hold.
class UnnamedFiles {};

LocalFileSystem::LocalFileSystem() : LocalFileSystem(win32::DefaultLedgerFolder()) {}

LocalFileSystem::LocalFileSystem(std::string ledgerFolder)
    : m_ledger(std::make_unique<Ledger>(std::move(ledgerFolder))) {}

LocalFileSystem::~LocalFileSystem() = default;

std::string LocalFileSystem::Reach(const std::string& path) const {
  return path;  // every working copy has its name here
}

bool LocalFileSystem::Identify(const std::string& path, FileIdentity* identity, FileError* error) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle look = win32::OpenRegular(path, kLook, &info, error);
  if (!look.Valid()) return false;
  *identity = win32::IdentityOf(look.Get(), info);
  return true;
}

bool LocalFileSystem::ResolveLinks(const std::string& path, std::string* real, FileError* error) {
  const std::wstring wide = FileApiPath(path);
  if (!IsSymbolicLink(wide)) {
    *real = path;
    return true;
  }
  FileHandle file(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, win32::kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::wstring resolved = file.Valid() ? FinalPathOf(file.Get()) : std::wstring();
  if (resolved.empty()) return Fail(error, path, ::GetLastError());
  *real = win32::Narrow(PlainFormOf(resolved));
  return true;
}

bool LocalFileSystem::CheckNameFits(const std::string& path, FileError* error) {
  // In the extended form a long path is as long as the system takes; each
  // name in it still has its limit.
  const std::wstring wide = FileApiPath(path);
  const std::size_t limit = IsExtendedLength(wide) ? kMaxExtendedPath : MAX_PATH;
  if (wide.size() >= limit) return Fail(error, path, ERROR_FILENAME_EXCED_RANGE);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = wide.find_first_of(L"\\/", start);
    const std::size_t length = (end == std::wstring::npos ? wide.size() : end) - start;
    if (length > kMaxNameLength) return Fail(error, path, ERROR_FILENAME_EXCED_RANGE);
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

std::unique_ptr<InputFile> LocalFileSystem::OpenForReading(const std::string& path,
                                                           FileError* error) {
  // Shared with readers only: nobody writes while it is read, and a file
  // another program has open for writing is refused as in use.
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle file = win32::OpenRegular(path, {GENERIC_READ, FILE_SHARE_READ, true}, &info, error);
  if (!file.Valid()) return nullptr;
  return win32::MakeInputFile(std::move(file), path);
}

std::unique_ptr<OutputFile> LocalFileSystem::CreateFresh(const std::string& base,
                                                         Durability durability, std::string* name,
                                                         FileError* error) {
  // Not shared: the file shows as in use until it is committed.
  FileHandle file = win32::CreateFreshFile(*m_ledger, base, GENERIC_WRITE, name, error);
  if (!file.Valid()) return nullptr;
  return win32::MakeOutputFile(std::move(file), *name, durability);
}

bool LocalFileSystem::CheckReplaceable(const std::string& path, const FileIdentity& expected,
                                       FileError* error) {
  BY_HANDLE_FILE_INFORMATION info{};
  return win32::OpenReplaceable(path, expected, &info, error).Valid();
}

bool LocalFileSystem::Replace(const std::string& target, const std::string& replacement,
                              const FileIdentity& expected, FileError* error) {
  // The program is checked and let go again: replacing it needs it closed.
  BY_HANDLE_FILE_INFORMATION info{};
  BY_HANDLE_FILE_INFORMATION made{};
  const bool ready =
      win32::OpenReplaceable(target, expected, &info, error).Valid() &&
      win32::OpenRegular(replacement, {FILE_READ_ATTRIBUTES, win32::kShareAll, false}, &made, error)
          .Valid();
  if (!ready) {
    ::DeleteFileW(FileApiPath(replacement).c_str());
    return false;
  }
  // Only the names it had when it was read count: a backup's name is not one.
  if (info.nNumberOfLinks > 1 && expected.links > 1) {
    return win32::CopyBack(*m_ledger, target, replacement, expected, error);
  }
  return win32::PutInPlace(target, replacement, info.dwFileAttributes, error);
}

bool LocalFileSystem::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  // A link at `to` is replaced itself, never followed.
  if (!::MoveFileExW(FileApiPath(from).c_str(), FileApiPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    return Fail(error, to, win32::InUseOr(::GetLastError(), to));
  }
  return true;
}

bool LocalFileSystem::AddName(const std::string& path, const FileIdentity& expected,
                              const std::string& name, FileError* error) {
  m_ledger->NoteSecondName(name, expected, path);
  if (!::CreateHardLinkW(FileApiPath(name).c_str(), FileApiPath(path).c_str(), nullptr)) {
    return FailNaming(error, name, ::GetLastError());
  }
  // The name was linked by path: it must have reached the version read.
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle look = win32::OpenRegular(name, kLook, &info, nullptr);
  const bool same = look.Valid() && win32::IdentityOf(look.Get(), info).SameBytes(expected);
  look.Reset();
  if (same) return true;
  ::DeleteFileW(FileApiPath(name).c_str());
  return FailChanged(error, path);
}

bool LocalFileSystem::MoveToFreeName(const std::string& from, const std::string& to,
                                     FileError* error) {
  if (!::MoveFileExW(FileApiPath(from).c_str(), FileApiPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return FailNaming(error, to, ::GetLastError());
  }
  return true;
}

// Not needed where a rename that never replaces is always at hand, as it
// is here; made as on POSIX for the contract's sake.
std::unique_ptr<OutputFile> LocalFileSystem::CreateAt(const std::string& name, FileError* error) {
  m_ledger->Prepare();
  FileHandle file(::CreateFileW(FileApiPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    FailNaming(error, name, ::GetLastError());
    return nullptr;
  }
  m_ledger->NoteFresh(file.Get(), name);
  // The ledger notes it as kept by a look at it once it is closed.
  Ledger& ledger = *m_ledger;
  return KeptOnCommit(win32::MakeOutputFile(std::move(file), name, Durability::kDurable),
                      [&ledger, name](FileError* e) {
                        FileHandle look(::CreateFileW(
                            FileApiPath(name).c_str(), FILE_READ_ATTRIBUTES, win32::kShareAll,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
                        if (!look.Valid()) return Fail(e, name, ::GetLastError());
                        return ledger.NoteKept(look.Get(), name, e);
                      });
}

bool LocalFileSystem::TakeMetadata(const std::string& from, const std::string& to,
                                   FileError* error) {
  return win32::TakeSecurityAndAttributes(from, to, error);
}

bool LocalFileSystem::GiveUsualMode(const std::string& /*path*/, FileError* /*error*/) {
  return true;  // a new file takes its folder's inherited ACL
}

bool LocalFileSystem::Remove(const std::string& path) {
  return ::DeleteFileW(FileApiPath(path).c_str()) != 0;
}

bool LocalFileSystem::RemoveIfSame(const std::string& path, const FileIdentity& expected) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle file = win32::OpenRegular(
      path, {DELETE | FILE_READ_ATTRIBUTES, win32::kShareAll, false}, &info, nullptr);
  return file.Valid() && win32::IdentityOf(file.Get(), info) == expected &&
         win32::DeleteOpenFile(file.Get(), FileApiPath(path));
}

void LocalFileSystem::ClaimUntilEnd(const std::string& path, const FileIdentity& expected) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle look =
      win32::OpenRegular(path, {FILE_READ_ATTRIBUTES, win32::kShareAll, false}, &info, nullptr);
  if (look.Valid() && win32::IdentityOf(look.Get(), info).SameBytes(expected)) {
    m_ledger->NoteFresh(look.Get(), path);
  }
}

void LocalFileSystem::Release(const std::string& path) {
  FileHandle look(::CreateFileW(FileApiPath(path).c_str(), FILE_READ_ATTRIBUTES, win32::kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (look.Valid()) m_ledger->NoteKept(look.Get(), path, nullptr);
}

void LocalFileSystem::EndLedgerIfDone() {
  // No signal ends a run here: the ledger goes as the file system does.
}

std::vector<Recovery> LocalFileSystem::RemoveLeftovers(const std::string& base) {
  // Wherever its programs lie, one look at the ledgers per run (and one in
  // each other folder while a ledger waits for a folder that went away).
  return m_ledger->SweepEnded(base);
}

}  // namespace zarvel
