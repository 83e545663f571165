// Putting a new version in the place of a program: who may hold it, what
// stops it, and what the program keeps.

#include <functional>

#include "file_checks.h"
#include "file_error_text.h"
#include "handle.h"
#include "stream_pipeline.h"
#include "win32_text.h"

namespace zarvel::wine_test {
namespace {

const std::string kOld = "%\r\nG00Z50.\r\nZ2.\r\nM30\r\n";
const std::string kNew = "%\r\nZ2.\r\nM30\r\n";

// A program on disk with the identity it had when it was written. The checks pass that version to
// CheckReplaceable and Replace, which must refuse once the file no longer matches it.
struct Program {
  std::string folder;
  std::string path;
  FileIdentity version;
};

Program PutProgram(FileCheckContext& ctx, const std::string& folderName) {
  Program program{ctx.Folder(folderName), "", {}};
  program.path = program.folder + "part.nc";
  FileError error;
  ctx.log.Expect(
      WriteAll(program.path, kOld) && ctx.fs.Identify(program.path, &program.version, &error),
      "wrote and identified " + folderName + "\\part.nc");
  return program;
}

// Replace of `program` by a fresh file is refused with `code` (and, for the
// system's errors, `system`); the program keeps its bytes and nothing else
// is left.
void ExpectReplaceRefused(FileCheckContext& ctx, const Program& program, FileError::Code code,
                          int system, const std::string& bytes = kOld) {
  // Nothing here removes the fresh file. The listing below therefore passes only if the refused
  // Replace has cleaned it up itself.
  const std::string fresh = MakeFresh(ctx.fs, program.path, kNew);
  FileError error;
  const bool replaced = ctx.fs.Replace(program.path, fresh, program.version, &error);
  // The system code is compared only for kSystem; for other codes the callers pass 0 and it is
  // ignored.
  ctx.log.Expect(!replaced && error.code == code &&
                     (code != FileError::Code::kSystem || error.system == system),
                 "  Replace refused: \"" + FileErrorCause(error) + "\"");
  ctx.log.Expect(ReadAll(program.path) == bytes, "  the program keeps its bytes");
  const auto listing = Listing(program.folder);
  // The text "(unreadable)" is what ReadAll gives for a program that was deleted, and only then
  // may the folder be empty.
  ctx.log.Expect(listing == std::vector<std::string>{"part.nc"} ||
                     (bytes == "(unreadable)" && listing.empty()),
                 "  nothing else is left: " + Names(listing));
}

}  // namespace

// Opens a program the way another process might and compares what reading and replacing do with
// each row of the table. Reading is refused in both rows with a writer, whatever it shares.
// Replacing passes in one row only: a reader that also shares deleting.
void CheckHolders(FileCheckContext& ctx) {
  ctx.log.Step("a program another program has open");
  struct Holder {
    const char* name;
    DWORD access;
    DWORD share;
    bool readable;     // may be read meanwhile
    bool replaceable;  // may be replaced meanwhile
  } holders[] = {
      {"read, sharing reads only", GENERIC_READ, FILE_SHARE_READ, true, false},
      {"read, sharing reads and writes", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true,
       false},
      {"read, sharing everything", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true, true},
      {"write, sharing reads and writes", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false,
       false},
      {"write, sharing everything", GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false},
  };
  int n = 0;
  for (const Holder& h : holders) {
    ctx.log.Note(h.name);
    const Program program = PutProgram(ctx, "held" + std::to_string(++n));
    HANDLE held = OpenAs(program.path, h.access, h.share);
    // Without the handle nobody holds the program, and the expectations of the row would not
    // apply.
    if (!ctx.log.Expect(held != INVALID_HANDLE_VALUE, "  the other program opened it")) continue;
    FileError error;
    const bool read = ctx.fs.OpenForReading(program.path, &error) != nullptr;
    // The error code counts only after a refusal, which must say the file is in use.
    ctx.log.Expect(read == h.readable && (read || error.code == FileError::Code::kInUse),
                   std::string("  OpenForReading ") +
                       (read ? "reads it" : "refuses: " + FileErrorCause(error)));
    // Cleared so that a code left by OpenForReading cannot pass for one from CheckReplaceable.
    error = {};
    const bool replaceable = ctx.fs.CheckReplaceable(program.path, program.version, &error);
    ctx.log.Expect(
        replaceable == h.replaceable && (replaceable || error.code == FileError::Code::kInUse),
        std::string("  CheckReplaceable ") +
            (replaceable ? "passes" : "refuses: " + FileErrorCause(error)));
    // In the row that may be replaced, Replace is not tried, since it would put a new file in
    // place and the version checked below would no longer match.
    if (!h.replaceable) ExpectReplaceRefused(ctx, program, FileError::Code::kInUse, 0);
    ::CloseHandle(held);
    // The version is still the one from PutProgram, so this also shows that neither the holder nor
    // the refused Replace altered the file.
    ctx.log.Expect(ctx.fs.CheckReplaceable(program.path, program.version, &error),
                   "  once it is closed, CheckReplaceable passes");
  }
}

// Expects a read-only program to be refused with the system's access denied, and not as changed or
// in use. That works only with a version taken after the attribute is set.
void CheckReadOnlyProgram(FileCheckContext& ctx) {
  ctx.log.Step("a read-only program");
  Program program = PutProgram(ctx, "read-only");
  const std::wstring wide = win32::Widen(program.path);
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY);
  // The attribute is a change of the file (its change time): the version
  // read is the read-only one.
  ctx.fs.Identify(program.path, &program.version, nullptr);
  FileError error;
  ctx.log.Expect(!ctx.fs.CheckReplaceable(program.path, program.version, &error) &&
                     error.code == FileError::Code::kSystem && error.system == ERROR_ACCESS_DENIED,
                 "CheckReplaceable refuses: \"" + FileErrorCause(error) + "\"");
  ExpectReplaceRefused(ctx, program, FileError::Code::kSystem, ERROR_ACCESS_DENIED);
  // Read-only must not be cleared on the way to a refusal. The check itself resets the attribute
  // afterwards, because Windows does not delete a read-only file.
  ctx.log.Expect(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY,
                 "  it stays read-only");
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Changes a program in five ways after its version was taken. CheckReplaceable must notice each of
// them, and Replace must then refuse without touching what is there now.
void CheckChangedProgram(FileCheckContext& ctx) {
  ctx.log.Step("a program changed since it was read");
  // One change, made by apply, which returns false if it could not be made. The field after is
  // what ReadAll must give once Replace has been refused.
  struct Change {
    const char* name;
    std::function<bool(const std::string& path)> apply;
    std::string after;  // the program's bytes afterwards
  } changes[] = {
      {"one byte added", [](auto& path) { return WriteAll(path, kOld + "%"); }, kOld + "%"},
      {"rewritten in place, same size, a second later",
       [](auto& path) {
         std::string same = kOld;
         // Turns G00 into X00, so the text keeps its 22 bytes and only the times can give the
         // change away.
         same[3] = 'X';
         return WriteAll(path, same) && Touch(path);
       },
       "%\r\nX00Z50.\r\nZ2.\r\nM30\r\n"},
      // The write time can be put back by any program; the change time not.
      {"rewritten in place, same size, its write time put back",
       [](auto& path) {
         std::string same = kOld;
         same[3] = 'Y';
         // The write time is saved before the rewrite and set again after it. Size and write time
         // then match the version that was read, which leaves the change time to tell the two
         // apart.
         FILETIME written{};
         HANDLE file = OpenAs(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
         const bool read = ::GetFileTime(file, nullptr, nullptr, &written);
         ::CloseHandle(file);
         // Without the saved time the change would not be the one the row names, so it gives up
         // before writing.
         if (!read || !WriteAll(path, same)) return false;
         file = OpenAs(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
         const bool putBack = ::SetFileTime(file, nullptr, nullptr, &written);
         ::CloseHandle(file);
         return putBack;
       },
       "%\r\nY00Z50.\r\nZ2.\r\nM30\r\n"},
      {"replaced by another file with the same bytes",
       [](auto& path) {
         // The bytes are the same but they belong to a new file, so a comparison of contents would
         // pass. The change has to be seen in the file's identity.
         const std::wstring wide = win32::Widen(path);
         return ::DeleteFileW(wide.c_str()) && WriteAll(path, kOld);
       },
       kOld},
      {"deleted", [](auto& path) { return ::DeleteFileW(win32::Widen(path).c_str()) != 0; },
       "(unreadable)"},
  };
  int n = 0;
  for (const Change& change : changes) {
    ctx.log.Note(change.name);
    const Program program = PutProgram(ctx, "changed" + std::to_string(++n));
    if (!ctx.log.Expect(change.apply(program.path), "  changed it")) continue;
    FileError error;
    // The kind of change is not fixed here; IsChange accepts any code that stands for one.
    ctx.log.Expect(
        !ctx.fs.CheckReplaceable(program.path, program.version, &error) && error.IsChange(),
        "  CheckReplaceable says it changed: \"" + FileErrorCause(error) + "\"");
    // Passing on the code just received makes Replace give the same reason as CheckReplaceable.
    ExpectReplaceRefused(ctx, program, error.code, 0, change.after);
  }
}

void CheckAttributesKept(FileCheckContext& ctx) {
  ctx.log.Step("the new version keeps the program's attributes");
  const Program program = PutProgram(ctx, "attributes");
  const std::wstring wide = win32::Widen(program.path);
  // Hidden is 2 and archive 32, so the number logged below should be 34.
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ctx.log.Expect(::SetFileAttributesW(wide.c_str(), attributes) &&
                     ::GetFileAttributesW(wide.c_str()) == attributes,
                 "made it hidden and archive");
  // Setting the attributes has changed the file since PutProgram, so program.version would be
  // refused as out of date. A new version is read before Replace.
  FileIdentity version;
  FileError error;
  ctx.fs.Identify(program.path, &version, &error);
  const std::string fresh = MakeFresh(ctx.fs, program.path, kNew);
  ctx.log.Expect(ctx.fs.Replace(program.path, fresh, version, &error),
                 "Replace puts the new version in place " + DescribeFileError(error));
  ctx.log.Expect(ReadAll(program.path) == kNew, "  the program has the new bytes");
  const DWORD now = ::GetFileAttributesW(wide.c_str());
  // The comparison is exact: a lost attribute fails, and so does an extra one.
  ctx.log.Expect(now == attributes, "  hidden and archive, as before: " + std::to_string(now));
  const auto listing = Listing(program.folder);
  ctx.log.Expect(listing == std::vector<std::string>{"part.nc"},
                 "  nothing else is left: " + Names(listing));
}

// Replaces a program that has a second hard link. Putting another file under part.nc would split
// the names, with other.nc left on the old text, so the new bytes have to be copied into the
// existing file.
void CheckHardLinks(FileCheckContext& ctx) {
  ctx.log.Step("a program with two names keeps both");
  const Program program = PutProgram(ctx, "links");
  const std::string other = program.folder + "other.nc";
  ctx.log.Expect(
      ::CreateHardLinkW(win32::Widen(other).c_str(), win32::Widen(program.path).c_str(), nullptr),
      "made other.nc a second name of part.nc");
  // The version from PutProgram dates from when the file had one name, so it is read again after
  // the link is made.
  FileIdentity version;
  FileError error;
  ctx.fs.Identify(program.path, &version, &error);
  ctx.log.Expect(version.links == 2, "  its identity counts two names");
  const std::string fresh = MakeFresh(ctx.fs, program.path + ".converted", kNew);
  ctx.log.Expect(ctx.fs.Replace(program.path, fresh, version, &error),
                 "Replace copies the new version into it " + DescribeFileError(error));
  FileIdentity after;
  ctx.fs.Identify(program.path, &after, &error);
  // An unchanged index shows that part.nc is still the same file and was not swapped for the fresh
  // one.
  ctx.log.Expect(after.index == version.index && after.links == 2, "  the same file, two names");
  ctx.log.Expect(ReadAll(program.path) == kNew && ReadAll(other) == kNew,
                 "  both names have the new bytes");
  const auto listing = Listing(program.folder);
  ctx.log.Expect(listing == std::vector<std::string>{"other.nc", "part.nc"},
                 "  nothing else is left: " + Names(listing));
}

}  // namespace zarvel::wine_test

namespace zarvel::wine_test {

// Tries a taken backup name with both calls that give a file a name, then runs a whole conversion
// that has to find a free one. The older backup must come through all of it unchanged.
void CheckBackups(FileCheckContext& ctx) {
  ctx.log.Step("the original kept under a free name, never over a backup");
  const Program program = PutProgram(ctx, "backups");
  const std::string taken = program.path + ".bak";
  ctx.log.Expect(WriteAll(taken, "older"), "part.nc.bak exists");
  FileError error;
  // AddName would give the program's file a second name, so a wrong success here would replace the
  // older backup.
  ctx.log.Expect(!ctx.fs.AddName(program.path, program.version, taken, &error) &&
                     error.code == FileError::Code::kTaken,
                 "  AddName refuses a name that is taken: \"" + FileErrorCause(error) + "\"");
  const std::string fresh = MakeFresh(ctx.fs, program.path, kNew);
  error = {};
  ctx.log.Expect(!ctx.fs.MoveToFreeName(fresh, taken, &error) &&
                     error.code == FileError::Code::kTaken && ReadAll(taken) == "older",
                 "  MoveToFreeName refuses it too: \"" + FileErrorCause(error) + "\"");
  // The refused move leaves the fresh file where it was. It is removed here, or it would show up
  // in the final listing.
  ctx.fs.Remove(fresh);

  StreamRequest request;
  request.path = program.path;
  request.tempPath = program.path + ".temp";
  request.backupSuffix = ".bak";
  // Its one lift ends the program at depth (stop-at-depth): removed on request.
  request.risky = RiskyLifts::kRemove;
  const StreamOutcome outcome = StreamNcProgram(ctx.fs, request);
  // With part.nc.bak taken, the next name tried has a number after the suffix, giving
  // part.nc.bak.1.
  ctx.log.Expect(outcome.status == JobStatus::kConverted && outcome.backup == taken + ".1",
                 "  converted, the original kept as " + outcome.backup + " " +
                     DescribeFileError(outcome.error));
  FileIdentity kept;
  ctx.fs.Identify(taken + ".1", &kept, &error);
  // The index is the one the program had at the start, so the backup is the original file under
  // another name. One link means that part.nc now belongs to a different file.
  ctx.log.Expect(kept.index == program.version.index && kept.links == 1,
                 "  the original's own file, no copy");
  ctx.log.Expect(ReadAll(taken + ".1") == kOld, "  the backup holds the original");
  ctx.log.Expect(ReadAll(taken) == "older", "  the older backup is as it was");
  // The G00Z50. line is gone and the line after it is rewritten; the rest of the text is as it
  // was.
  ctx.log.Expect(ReadAll(program.path) == "%\r\n'2.\r\nM30\r\n", "  the program is converted");
  const auto listing = Listing(program.folder);
  ctx.log.Expect(listing == std::vector<std::string>{"part.nc", "part.nc.bak", "part.nc.bak.1"},
                 "  nothing else is left: " + Names(listing));
}

// Checks the two helpers that explain a refusal. InUseOr may turn access denied into a sharing
// violation, but only while HeldOpen finds the file open elsewhere.
void CheckHeldOpen(FileCheckContext& ctx) {
  ctx.log.Step("a file another program has open is told from a read-only one");
  // Windows refuses to replace a file another program has open, even one
  // that shares deleting, with the code it gives for a read-only one.
  const Program program = PutProgram(ctx, "held-open");
  ctx.log.Expect(!win32::HeldOpen(program.path), "a file nobody holds is not held");
  ctx.log.Expect(win32::InUseOr(ERROR_ACCESS_DENIED, program.path) == ERROR_ACCESS_DENIED,
                 "  its refusal stays access denied");
  // Sharing everything is the hardest case to notice, because an ordinary open that shares as much
  // would succeed beside this handle.
  HANDLE held =
      OpenAs(program.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ctx.log.Expect(win32::HeldOpen(program.path), "one held open, sharing everything, is held");
  ctx.log.Expect(win32::InUseOr(ERROR_ACCESS_DENIED, program.path) == ERROR_SHARING_VIOLATION,
                 "  its refusal is its being in use");
  // The file is still held here, so this shows that being held is not enough: only access denied
  // is reinterpreted.
  ctx.log.Expect(win32::InUseOr(ERROR_DISK_FULL, program.path) == ERROR_DISK_FULL,
                 "  other refusals stay as they are");
  ::CloseHandle(held);
  const std::wstring wide = win32::Widen(program.path);
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY);
  // The handle is closed by now and only the attribute is left. HeldOpen must not take a refusal
  // caused by read-only for a holder, or the user would be told that the file is in use.
  ctx.log.Expect(!win32::HeldOpen(program.path), "a read-only file nobody holds is not held");
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace zarvel::wine_test
