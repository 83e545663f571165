// Fresh files, leftovers, removal, name lengths, folders and moves.

#include <algorithm>
#include <cctype>
#include <memory>

#include "file_checks.h"
#include "file_error_text.h"
#include "handle.h"
#include "win32_text.h"

namespace zarvel::wine_test {
namespace {

// True when the name is the base, the fresh suffix and exactly kFreshUniqueLength letters or
// digits, with nothing after them.
bool IsFreshNameOf(const std::string& name, const std::string& base) {
  const std::string prefix = base + kFreshSuffix;
  if (name.size() != prefix.size() + kFreshUniqueLength || name.rfind(prefix, 0) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // isalnum is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// A folder counts as existing too, which the last check of CheckRemoveIfSame needs.
bool Exists(const std::string& path) {
  return ::GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Several LocalFileSystem objects on one ledger folder stand for separate runs: `ended` leaves a
// file behind, `live` stays open to the end, and `early` and `next` sweep before and after `ended`
// is gone. Only the second sweep may remove anything, and only the file of `ended`.
void CheckFreshFilesAndLeftovers(FileCheckContext& ctx) {
  ctx.log.Step("fresh files and what ended runs left");
  const std::string folder = ctx.Folder("fresh");
  std::string ledger = ctx.Folder("ledger");
  ledger.pop_back();  // the ledger folder is named without its last backslash
  const std::string base = folder + "part.nc";
  std::string name;
  FileError error;
  // A run that ends with a file it made still there: its ledger stays,
  // held by nobody, as a killed run's does.
  auto ended = std::make_unique<LocalFileSystem>(ledger);
  auto out = ended->CreateFresh(base, Durability::kDurable, &name, &error);
  if (!ctx.log.Expect(out != nullptr, "CreateFresh makes a file " + DescribeFileError(error)))
    return;
  ctx.log.Expect(IsFreshNameOf(name, base), "  named " + name);
  LocalFileSystem live(ledger);
  std::string liveName;
  auto liveOut = live.CreateFresh(base, Durability::kScratch, &liveName, &error);
  {
    // `ended` still exists here, so its file belongs to a living run even though nothing has been
    // written to it yet.
    LocalFileSystem early(ledger);
    early.RemoveLeftovers(base);
  }
  ctx.log.Expect(Exists(name), "  a sweep leaves it while its run lives");
  const unsigned char bytes[] = "G00Z50.\r\n";
  FileIdentity committed;
  // The array ends with a NUL that must not reach the file: 10 bytes less 1 leaves "G00Z50." and
  // CR LF, the 9 bytes checked as the size below.
  ctx.log.Expect(out->Write(bytes, sizeof bytes - 1, &error) && out->Commit(&committed, &error),
                 "  written and committed");
  FileIdentity now;
  ctx.log.Expect(ended->Identify(name, &now, &error) && now == committed && now.size == 9,
                 "  its identity is the one Commit gave, after closing too");
  // Both must go before `next` sweeps, or the run would still count as living, as it did for
  // `early`.
  out.reset();
  ended.reset();

  // Files named like ours are the user's: a name proves nothing.
  const std::vector<std::string> theirs = {"PART.NC.zarvel-Upper1", "other.nc.zarvel-AbCdEf",
                                           "part.nc.zarvel-AbCdEf", "part.nc.zarvel-Fold3r",
                                           "part.nc.zarvel-before"};
  for (const std::string& k : theirs) {
    // One of the names is made as a folder, so the sweep meets both kinds.
    if (k == "part.nc.zarvel-Fold3r") {
      ::CreateDirectoryW(win32::Widen(folder + k).c_str(), nullptr);
    } else {
      WriteAll(folder + k, "x");
    }
  }
  LocalFileSystem next(ledger);
  next.RemoveLeftovers(base);
  std::vector<std::string> expected = theirs;
  // liveName is a full path while Listing gives bare names, so the folder part is cut off. The
  // list is then sorted because Listing sorts too and the comparison goes by position.
  expected.push_back(liveName.substr(folder.size()));
  std::sort(expected.begin(), expected.end());
  auto listing = Listing(folder);
  // Equality catches both mistakes: a user's file removed, and the ended run's file left.
  ctx.log.Expect(listing == expected,
                 "  a sweep removes the ended run's file alone: " + Names(listing));
  // The backslash taken off above is put back, since Listing only appends "*" to what it is given.
  const auto ledgers = Listing(ledger + "\\");
  // The single entry belongs to `live`. The sweeping runs, which made no files, must not leave
  // ledgers of their own either.
  ctx.log.Expect(ledgers.size() == 1, "  and its ledger; the live run's stays: " + Names(ledgers));
}

void CheckRemoveIfSame(FileCheckContext& ctx) {
  ctx.log.Step("RemoveIfSame removes only the file it was given");
  const std::string folder = ctx.Folder("remove");
  const std::string path = folder + "part.nc.temp";
  FileIdentity version;
  FileError error;
  WriteAll(path, "G00Z50.\r\n");
  ctx.fs.Identify(path, &version, &error);
  // The new content is 14 bytes instead of 9, so the two versions differ in size and not just in
  // write time.
  WriteAll(path, "G00Z50.\r\nZ2.\r\n");
  ctx.log.Expect(!ctx.fs.RemoveIfSame(path, version) && Exists(path), "a changed file stays");
  // The identity is taken again, as the one held so far describes the content before the rewrite.
  ctx.fs.Identify(path, &version, &error);
  ctx.log.Expect(ctx.fs.RemoveIfSame(path, version) && !Exists(path), "the same file goes");
  ::CreateDirectoryW(win32::Widen(path).c_str(), nullptr);
  // The folder can take this name because the step before removed the file; `version` still
  // describes that file.
  ctx.log.Expect(!ctx.fs.RemoveIfSame(path, version) && Exists(path), "a folder stays");
}

void CheckNameLengths(FileCheckContext& ctx) {
  ctx.log.Step("names too long are refused before anything is written; long paths are not");
  const std::string folder = ctx.Folder("names");
  // Lengths in UTF-16 units: "数" is one, as "a" is.
  const std::size_t room =
      MAX_PATH - 1 - win32::Widen(folder).size();  // the longest name that fits
  // With a folder of 30 units, room is 229: room - 3 letters and ".nc" make a path of 259, and
  // room - 2 make 260. Both fit, since the length of the whole path does not decide. Each refused
  // case has one part of 256 units, be it the last name or a folder on the way, while 255 passes.
  struct Case {
    const char* what;
    std::string path;
    bool fits;
  } cases[] = {
      {"a path of MAX_PATH - 1", folder + std::string(room - 3, 'b') + ".nc", true},
      {"a path of MAX_PATH", folder + std::string(room - 2, 'b') + ".nc", true},
      {"a plain path of short names, longer than MAX_PATH",
       folder + std::string(200, 'g') + "\\" + std::string(200, 'h') + ".nc", true},
      {"a plain path with a name of 256", folder + std::string(256, 'e'), false},
      {"a path of MAX_PATH - 1 with a Chinese name",
       folder + "数" + std::string(room - 4, 'b') + ".nc", true},
      {"a long \\\\?\\ path of short names",
       "\\\\?\\" + folder + std::string(200, 'c') + "\\" + std::string(200, 'd') + ".nc", true},
      {"a \\\\?\\ path with a name of 255", "\\\\?\\" + folder + std::string(255, 'e'), true},
      {"a \\\\?\\ path with a name of 256", "\\\\?\\" + folder + std::string(256, 'e'), false},
      {"a \\\\?\\ path with a folder name of 256",
       "\\\\?\\" + folder + std::string(256, 'f') + "\\part.nc", false},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a refusal is judged by its own error, not by one left from
    // an earlier case.
    FileError error;
    const bool fits = ctx.fs.CheckNameFits(c.path, &error);
    const bool tooLong = error.code == FileError::Code::kSystem &&
                         error.system == ERROR_FILENAME_EXCED_RANGE && error.path == c.path;
    // The error is looked at only for a refusal, which must carry the system's code for a name too
    // long and the very path that was asked about.
    ctx.log.Expect(
        fits == c.fits && (fits || tooLong),
        std::string(c.what) + (fits ? ": fits" : ": refused, \"" + FileErrorCause(error) + "\""));
  }
  // Some cases name subfolders that do not exist; the empty listing shows that the check made
  // neither them nor a file.
  ctx.log.Expect(Listing(folder).empty(), "nothing was made");
}

void CheckFoldersRefused(FileCheckContext& ctx) {
  ctx.log.Step("a folder or a missing file is no program");
  const std::string folder = ctx.Folder("folders");
  // The folder has a program's name, so the refusal must come from what it is and not from how it
  // is called.
  const std::string sub = folder + "part.nc";
  ::CreateDirectoryW(win32::Widen(sub).c_str(), nullptr);
  const auto isSystem = [](const FileError& error, DWORD code) {
    return error.code == FileError::Code::kSystem && error.system == static_cast<int>(code);
  };
  FileError error;
  std::uint64_t size = 0;
  ctx.log.Expect(!ctx.fs.GetSize(sub, &size, &error) && isSystem(error, ERROR_DIRECTORY),
                 "GetSize of a folder: \"" + FileErrorCause(error) + "\"");
  // GetSize and OpenForReading are expected to give the same code for a folder, so without
  // clearing, the old error could pass for the new one.
  error = {};
  ctx.log.Expect(!ctx.fs.OpenForReading(sub, &error) && isSystem(error, ERROR_DIRECTORY),
                 "OpenForReading of a folder: \"" + FileErrorCause(error) + "\"");
  error = {};
  const std::string missing = folder + "missing.nc";
  ctx.log.Expect(!ctx.fs.OpenForReading(missing, &error) && isSystem(error, ERROR_FILE_NOT_FOUND) &&
                     error.path == missing,
                 "OpenForReading of a missing file: \"" + FileErrorCause(error) + "\"");
  std::string real;
  ctx.log.Expect(ctx.fs.ResolveLinks(sub, &real, &error) && real == sub,
                 "ResolveLinks leaves a name without links as it is");
}

void CheckMoveInto(FileCheckContext& ctx) {
  ctx.log.Step("MoveInto replaces a file and refuses a folder");
  const std::string folder = ctx.Folder("move");
  const std::string to = folder + "part.nc.temp";
  WriteAll(to, "old");
  // The fresh file is named after its target and so lies in the same folder, as a plain rename
  // needs.
  std::string from = MakeFresh(ctx.fs, to, "new");
  FileError error;
  ctx.log.Expect(ctx.fs.MoveInto(from, to, &error) && ReadAll(to) == "new" && !Exists(from),
                 "onto a file: replaced " + DescribeFileError(error));
  const std::string blocked = folder + "blocked.nc.temp";
  ::CreateDirectoryW(win32::Widen(blocked).c_str(), nullptr);
  from = MakeFresh(ctx.fs, blocked, "new");
  // The error must name the target that stood in the way, and the source must survive, so that no
  // content is lost by a refused move.
  ctx.log.Expect(!ctx.fs.MoveInto(from, blocked, &error) && error.path == blocked &&
                     error.Failed() && Exists(from),
                 "onto a folder: refused, naming it: " + DescribeFileError(error));
  // The refused move left the fresh file in place, so it is removed here.
  ctx.fs.Remove(from);
}

void CheckExtendedForm(FileCheckContext& ctx) {
  ctx.log.Step("the system's file functions get long paths in the extended form");
  // "D:\" and 250 letters make 253 units, so the extended form is expected even a little below
  // MAX_PATH.
  const std::string longName(250, 'n');
  struct Case {
    std::string path;
    std::wstring want;
  } cases[] = {
      {"D:\\jobs\\part.nc", L"D:\\jobs\\part.nc"},
      {"D:\\" + longName, L"\\\\?\\D:\\" + std::wstring(250, L'n')},
      {"D:\\jobs\\..\\x/" + longName, L"\\\\?\\D:\\x\\" + std::wstring(250, L'n')},
      {"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'n')},
      {"\\\\?\\D:\\" + longName, L"\\\\?\\D:\\" + std::wstring(250, L'n')},
      {"D:\\数控\\" + longName, L"\\\\?\\D:\\数控\\" + std::wstring(250, L'n')},
  };
  // Windows takes a path in the extended form literally, so ".." has to be resolved and "/" turned
  // into a backslash before the prefix goes on. A path that already has the prefix must not get a
  // second one.
  for (const Case& c : cases) {
    const std::wstring got = win32::FileApiPath(c.path);
    // The size shown is in UTF-8 bytes. Cutting at 24 splits no character: the two Chinese ones
    // end at byte 9, and only ASCII follows.
    ctx.log.Expect(got == c.want, c.path.substr(0, 24) + "... (" + std::to_string(c.path.size()) +
                                      "): " + win32::Narrow(got.substr(0, 24)));
  }
}

}  // namespace zarvel::wine_test
