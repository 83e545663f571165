#include "ledger.h"

#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "copy_back_proof.h"
#include "ledger_sweep.h"
#include "win32_text.h"

namespace zarvel {

using win32::FileApiPath;
using win32::FileHandle;
using win32::Narrow;
using win32::Widen;

namespace {

bool IsLedgerName(const std::string& name) {
  const std::size_t prefix = std::strlen(kLedgerPrefix);
  const std::size_t extension = std::strlen(kLedgerExtension);
  // The size test comes first: it keeps the subtraction below from wrapping and demands at least
  // one character between prefix and extension.
  return name.size() > prefix + extension && name.compare(0, prefix, kLedgerPrefix) == 0 &&
         name.compare(name.size() - extension, extension, kLedgerExtension) == 0;
}

// Whether `owner` is the user this process runs as, or the owner its token
// gives the files it makes (the Administrators, for an elevated one).
bool IsRunner(PSID owner) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  alignas(TOKEN_USER) unsigned char user[256];
  alignas(TOKEN_OWNER) unsigned char made[256];
  DWORD size = 0;
  bool runner = ::GetTokenInformation(token, TokenUser, user, sizeof user, &size) &&
                ::EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
  runner = runner || (::GetTokenInformation(token, TokenOwner, made, sizeof made, &size) &&
                      ::EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(made)->Owner));
  ::CloseHandle(token);
  return runner;
}

// Whether the file or folder open on `handle` (with READ_CONTROL) is the
// runner's own: another user's state is never obeyed.
bool OwnedByRunner(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool mine = owner && IsRunner(owner);
  ::LocalFree(descriptor);
  return mine;
}

// Whether the ledgers' folder is a folder of the runner's own, not a link
// (a junction) to somewhere else.
bool TrustedFolder(const std::string& folder) {
  FileHandle handle(::CreateFileW(
      FileApiPath(folder).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, win32::kShareAll, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return handle.Valid() && ::GetFileInformationByHandle(handle.Get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && OwnedByRunner(handle.Get());
}

// Entries hold full paths because the sweep runs in a later process, whose current folder may
// differ. When the system cannot resolve the path, it is noted as given.
std::string FullPathOf(const std::string& path) {
  const std::wstring wide = Widen(path);
  // With no buffer the call counts the terminating null, with one it does not: for "D:\a.nc" n is
  // 8 and got is 7. A got of n or more means the path grew between the calls.
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return Narrow(full);
}

bool IsNoted(const LedgerEntry& file, const LedgerEntry& entry) {
  return file.device == entry.device && file.index == entry.index && file.born == entry.born;
}

// Opens `path` (not through a link) as `how` says while it is still the
// file `entry` noted.
FileHandle OpenNoted(const std::string& path, const LedgerEntry& entry, const win32::OpenHow& how) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The identity is read from the handle that is returned, so the caller works on the very file
  // that was checked, even if the name is given to another file meanwhile.
  FileHandle file = win32::OpenRegular(path, how, &info, nullptr);
  if (file.Valid() && IsNoted(win32::LedgerFileOf(info), entry)) return file;
  return FileHandle();
}

// The volume and index of the folder `folder`, as LedgerFileOf gives them.
// The entry of `kind` for the file open on `file`, named `name`, that stands
// for the program `program` (the file `info`).
bool EntryForProgram(HANDLE file, const std::string& name, const BY_HANDLE_FILE_INFORMATION& info,
                     const std::string& program, LedgerEntry::Kind kind, LedgerEntry* entry,
                     FileError* error) {
  BY_HANDLE_FILE_INFORMATION own{};
  if (!::GetFileInformationByHandle(file, &own)) return win32::Fail(error, name, ::GetLastError());
  *entry = win32::LedgerFileOf(own);
  entry->kind = kind;
  entry->path = FullPathOf(name);
  const LedgerEntry programFile = win32::LedgerFileOf(info);
  entry->programDevice = programFile.device;
  entry->programIndex = programFile.index;
  entry->program = FullPathOf(program);
  return true;
}

bool FolderFile(const std::string& folder, LedgerEntry* file) {
  FileHandle handle(::CreateFileW(FileApiPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                  win32::kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.Valid() || !::GetFileInformationByHandle(handle.Get(), &info)) return false;
  *file = win32::LedgerFileOf(info);
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Removes the fresh file of an ended run at `path` while it is still that
// file and nobody has it open.
void RemoveFreshAt(const std::string& path, const LedgerEntry& entry) {
  FileHandle file = OpenNoted(path, entry, {DELETE | FILE_READ_ATTRIBUTES, 0, false});
  if (file.Valid()) win32::DeleteOpenFile(file.Get(), FileApiPath(path));
}

// Whether the folder `folder` is the one the fresh file `entry` was made in.
bool IsFolderOf(const std::string& folder, const LedgerEntry& entry) {
  LedgerEntry file;
  return !folder.empty() && FolderFile(folder, &file) && file.device == entry.folderDevice &&
         file.index == entry.folderIndex;
}

// Removes the fresh file of an ended run where it is: in the folder it was
// made in, at its path or, where that folder went elsewhere, in `here` (the
// folder this run works in) when `here` is that folder. False when its
// folder is away: a later run is to look again.
bool RemoveFresh(const LedgerEntry& entry, const std::string& here) {
  const bool folderNoted = entry.folderDevice != 0 || entry.folderIndex != 0;
  if (!folderNoted || IsFolderOf(FolderOf(entry.path), entry)) {
    RemoveFreshAt(entry.path, entry);
    return true;
  }
  if (!IsFolderOf(here, entry)) return false;
  const std::size_t slash = entry.path.find_last_of("\\/");
  RemoveFreshAt(here + "\\" + entry.path.substr(slash + 1), entry);
  return true;
}

bool IsNotedFolder(const std::string& folder, const LedgerEntry& copyBack) {
  LedgerEntry file;
  return FolderFile(folder, &file) && file.device == copyBack.folderDevice &&
         file.index == copyBack.folderIndex;
}

ReadAtFn ReaderOf(HANDLE file) {
  return
      [file](std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(capacity > (1u << 30) ? (1u << 30) : capacity);
        if (!::ReadFile(file, buffer, want, &read, &at)) {
          if (::GetLastError() != ERROR_HANDLE_EOF) return false;
          read = 0;
        }
        *got = read;
        return true;
      };
}

std::uint64_t SizeOf(HANDLE file) {
  LARGE_INTEGER size{};
  return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// Whether the program open on `program` holds what the copy-back
// `copyBack` names left over the original open on `original`.
bool LeftByTheCopyBack(HANDLE program, HANDLE original, const LedgerEntry& copyBack) {
  FileHandle converted = OpenNoted(copyBack.path, copyBack, {GENERIC_READ, FILE_SHARE_READ, false});
  if (!converted.Valid()) return false;
  CopyBackFiles files;
  files.program = ReaderOf(program);
  files.programSize = SizeOf(program);
  files.original = ReaderOf(original);
  files.originalSize = SizeOf(original);
  files.converted = ReaderOf(converted.Get());
  files.convertedSize = SizeOf(converted.Get());
  return IsLeftByACopyBack(files);
}

// Puts the original `entry` names back into its program where the program
// holds nothing but what the copy-back left; see the POSIX ledger.
bool PutOriginalBack(const LedgerEntry& entry, const LedgerEntry* copyBack, Recovery* recovery) {
  const bool folderSeen = copyBack && IsNotedFolder(FolderOf(entry.path), *copyBack);
  FileHandle original =
      OpenNoted(entry.path, entry, {GENERIC_READ | DELETE, FILE_SHARE_READ, false});
  if (!original.Valid()) return folderSeen || !copyBack;  // gone, where its folder is seen
  recovery->program = entry.program;
  FileError error;
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle program =
      win32::OpenRegular(entry.program, {GENERIC_READ | GENERIC_WRITE, 0, true}, &info, &error);
  const LedgerEntry programFile = win32::LedgerFileOf(info);
  DWORD code = ERROR_SUCCESS;
  const bool same = program.Valid() && programFile.device == entry.programDevice &&
                    programFile.index == entry.programIndex;
  if (same && copyBack && LeftByTheCopyBack(program.Get(), original.Get(), *copyBack)) {
    code = win32::CopyContent(original.Get(), program.Get());
    if (code == ERROR_SUCCESS) {
      win32::DeleteOpenFile(original.Get(), FileApiPath(entry.path));
      return true;
    }
  } else if (program.Valid()) {
    FailChanged(&error, entry.program);  // written since by someone else: theirs
  }
  if (code != ERROR_SUCCESS) win32::Fail(&error, entry.program, code);
  recovery->failure = error;
  KeptAs(&recovery->failure, FileError::Kept::kOriginal, entry.path);
  return error.code != FileError::Code::kInUse;  // a program in use is tried again
}

// Whether the second name an ended run gave the program as its backup
// still names the program: the replace never came. See the POSIX ledger.
bool SecondNameStands(const LedgerEntry& entry) {
  BY_HANDLE_FILE_INFORMATION name{};
  BY_HANDLE_FILE_INFORMATION program{};
  FileHandle named = win32::OpenRegular(entry.path, {FILE_READ_ATTRIBUTES, win32::kShareAll, false},
                                        &name, nullptr);
  FileHandle programFile = win32::OpenRegular(
      entry.program, {FILE_READ_ATTRIBUTES, win32::kShareAll, true}, &program, nullptr);
  if (!named.Valid() || !programFile.Valid()) return false;
  const LedgerEntry a = win32::LedgerFileOf(name);
  const LedgerEntry b = win32::LedgerFileOf(program);
  // All three must agree. If the program was noted with index 40 and a replace put index 57 in its
  // place, the second name still has 40 and the program 57: the name now holds the old version and
  // must stay.
  return a.device == b.device && a.index == b.index && a.device == entry.programDevice &&
         a.index == entry.programIndex;
}

void RemoveSecondName(const LedgerEntry& entry) {
  if (SecondNameStands(entry)) ::DeleteFileW(FileApiPath(entry.path).c_str());
}

std::string ReadAll(HANDLE file) {
  std::string text;
  char block[8192];
  DWORD got = 0;
  while (::ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
  return text;
}

// Sweeps the ledger `path` if its run has ended; `here` is the folder this
// run works in. False when the ledger stays, for a later run to try again.
bool SweepOne(const std::string& path, const std::string& here, std::vector<Recovery>* recoveries) {
  BY_HANDLE_FILE_INFORMATION info{};
  FileHandle ledger = win32::OpenRegular(path, {GENERIC_READ | DELETE, 0, false}, &info, nullptr);
  if (!ledger.Valid()) return true;               // its run lives, or another sweep has it
  if (!OwnedByRunner(ledger.Get())) return true;  // another user could have written it
  const SweepCalls calls{PutOriginalBack,
                         [&here](const LedgerEntry& entry) { return RemoveFresh(entry, here); },
                         RemoveSecondName};
  if (!SweepEntries(ParseLedger(ReadAll(ledger.Get())), calls, recoveries)) return false;
  win32::DeleteOpenFile(ledger.Get(), FileApiPath(path));
  return true;
}

}  // namespace

namespace win32 {

std::string DefaultLedgerFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
  // Zero means the variable is unset or empty, MAX_PATH or more that it does not fit. The empty
  // result turns the ledger off: Ready fails and SweepEnded finds nothing.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return Narrow(std::wstring(buffer, n)) + "\\Zarvel";
}

// No birth time: NTFS file indexes carry a sequence number that changes
// when an index is used again, and the creation time is not stable
// everywhere (Wine gives the change time).
LedgerEntry LedgerFileOf(const BY_HANDLE_FILE_INFORMATION& info) {
  LedgerEntry file;
  file.device = info.dwVolumeSerialNumber;
  // Must be put together as in IdentityOf, since NoteSecondName stores an index from there that is
  // later compared with one from here. The cast comes before the shift because a DWORD has only 32
  // bits: high 2 and low 5 give 8589934597.
  file.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return file;
}

// Overwrites `into` in place, so the file keeps its identity and its other hard links see the new
// content. Returns ERROR_SUCCESS or the code of the step that failed.
DWORD CopyContent(HANDLE from, HANDLE into) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(from, start, nullptr, FILE_BEGIN) ||
      !::SetFilePointerEx(into, start, nullptr, FILE_BEGIN)) {
    return ::GetLastError();
  }
  std::vector<unsigned char> block(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return ::GetLastError();
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!::WriteFile(into, block.data(), got, &put, nullptr)) return ::GetLastError();
    if (put != got) return ERROR_WRITE_FAULT;
  }
  // Cuts off what is left of a longer old content: 3 MB copied over 5 MB would otherwise keep the
  // last 2 MB. The flush lets the caller delete the source afterwards.
  if (!::SetEndOfFile(into) || !::FlushFileBuffers(into)) return ::GetLastError();
  return ERROR_SUCCESS;
}

FileHandle CreateFreshFile(Ledger& ledger, const std::string& base, DWORD access, std::string* name,
                           FileError* error) {
  ledger.Prepare();
  std::string candidate;
  DWORD code = ERROR_FILE_EXISTS;
  for (unsigned attempt = 0;
       attempt < 100 && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS); ++attempt) {
    candidate = base + kFreshSuffix + UniqueSuffix(attempt);
    FileHandle file(::CreateFileW(FileApiPath(candidate).c_str(), access, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) {
      ledger.NoteFresh(file.Get(), candidate);
      *name = candidate;
      return file;
    }
    code = ::GetLastError();
  }
  Fail(error, candidate, code);
  return FileHandle();
}

}  // namespace win32

Ledger::Ledger(std::string folder) : m_folder(std::move(folder)) {}

Ledger::~Ledger() {
  if (!m_file.Valid() || AnyNotedFileStands()) return;
  m_file.Reset();
  ::DeleteFileW(FileApiPath(m_name).c_str());
}

bool Ledger::AnyNotedFileStands() const {
  return AnyStillStands(m_noted, [](const LedgerEntry& entry) {
    if (entry.kind == LedgerEntry::Kind::kSecondName) return SecondNameStands(entry);
    return OpenNoted(entry.path, entry, {FILE_READ_ATTRIBUTES, win32::kShareAll, false}).Valid();
  });
}

bool Ledger::Ready(FileError* error) {
  if (m_file.Valid()) return true;
  if (m_folder.empty()) return win32::Fail(error, "%LOCALAPPDATA%", ERROR_ENVVAR_NOT_FOUND);
  if (!::CreateDirectoryW(FileApiPath(m_folder).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return win32::Fail(error, m_folder, ::GetLastError());
  }
  if (!TrustedFolder(m_folder)) return win32::Fail(error, m_folder, ERROR_ACCESS_DENIED);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = m_folder + "\\" + kLedgerPrefix +
                             std::to_string(::GetCurrentProcessId()) + "-" +
                             win32::UniqueSuffix(attempt) + kLedgerExtension;
    // Readers may look; nobody may delete it while this process lives.
    FileHandle file(::CreateFileW(FileApiPath(name).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                  FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (file.Valid()) {
      m_file = std::move(file);
      m_name = name;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS)
      return win32::Fail(error, m_folder, ::GetLastError());
  }
  return win32::Fail(error, m_folder, ERROR_FILE_EXISTS);
}

bool Ledger::Append(const LedgerEntry& entry, bool flush, FileError* error) {
  if (!Ready(error)) return false;
  const std::string line = FormatLedgerEntry(entry);
  DWORD put = 0;
  if (!::WriteFile(m_file.Get(), line.data(), static_cast<DWORD>(line.size()), &put, nullptr) ||
      put != line.size()) {
    return win32::Fail(error, m_name, ::GetLastError());
  }
  // Without a flush the line survives the end of the process but perhaps not a power loss. Kept
  // files and originals are flushed, fresh files and second names are not.
  if (flush && !::FlushFileBuffers(m_file.Get()))
    return win32::Fail(error, m_name, ::GetLastError());
  // Remembered only once it is written, so that Pending judges entries the ledger file really
  // holds.
  m_noted.push_back(entry);
  return true;
}

void Ledger::NoteFresh(HANDLE file, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return;
  LedgerEntry entry = win32::LedgerFileOf(info);
  entry.path = FullPathOf(name);
  // Its folder, by what it is: a later run finds the file there wherever
  // the folder went.
  LedgerEntry folder;
  if (FolderFile(FolderOf(entry.path), &folder)) {
    entry.folderDevice = folder.device;
    entry.folderIndex = folder.index;
  }
  Append(entry, false, nullptr);
}

// AddName calls this before it makes the link. If the run ends in between, the sweep finds no such
// name and removes nothing.
void Ledger::NoteSecondName(const std::string& name, const FileIdentity& expected,
                            const std::string& program) {
  Append(SecondNameEntry(expected.device, expected.index, FullPathOf(name), FullPathOf(program)),
         false, nullptr);
}

bool Ledger::NoteKept(HANDLE file, const std::string& name, FileError* error) {
  if (!m_file.Valid()) return true;  // nothing was noted, so nothing is swept
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return win32::Fail(error, name, ::GetLastError());
  // Carries the same volume, index and full path as the fresh entry for this file; the earlier
  // line is not edited, as the ledger is only appended to.
  LedgerEntry entry = win32::LedgerFileOf(info);
  entry.kind = LedgerEntry::Kind::kKept;
  entry.path = FullPathOf(name);
  return Append(entry, true, error);
}

bool Ledger::NoteCopyBack(HANDLE file, const std::string& name,
                          const BY_HANDLE_FILE_INFORMATION& info, const std::string& program,
                          FileError* error) {
  LedgerEntry entry;
  if (!EntryForProgram(file, name, info, program, LedgerEntry::Kind::kCopyBack, &entry, error)) {
    return false;
  }
  LedgerEntry folder;
  if (!FolderFile(FolderOf(entry.program), &folder)) {
    return win32::Fail(error, program, ::GetLastError());
  }
  entry.folderDevice = folder.device;
  entry.folderIndex = folder.index;
  return Append(entry, true, error);
}

bool Ledger::NoteOriginal(HANDLE file, const std::string& name,
                          const BY_HANDLE_FILE_INFORMATION& info, const std::string& program,
                          FileError* error) {
  LedgerEntry entry;
  return EntryForProgram(file, name, info, program, LedgerEntry::Kind::kOriginal, &entry, error) &&
         Append(entry, true, error);
}

std::vector<Recovery> Ledger::SweepEnded(const std::string& base) {
  std::vector<Recovery> recoveries;
  const std::string here = FolderOf(FullPathOf(base));
  LedgerEntry folder;
  if (!FolderFile(here, &folder)) folder = LedgerEntry{};
  const std::pair<std::uint64_t, std::uint64_t> key{folder.device, folder.index};
  // One look per run, and one more in each other folder while an ended
  // run's ledger waits for a folder that went away.
  if (!m_sweptIn.empty() &&
      (!m_waiting || std::find(m_sweptIn.begin(), m_sweptIn.end(), key) != m_sweptIn.end())) {
    return recoveries;
  }
  m_sweptIn.push_back(key);
  m_waiting = false;
  // None, or one that is not the runner's own.
  if (m_folder.empty() || !TrustedFolder(m_folder)) return recoveries;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((FileApiPath(m_folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return recoveries;
  do {
    const std::string name = Narrow(found.cFileName);
    const std::string path = m_folder + "\\" + name;
    if (IsLedgerName(name) && path != m_name && !SweepOne(path, here, &recoveries)) {
      m_waiting = true;
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return recoveries;
}

}  // namespace zarvel
