// What the next run does with a copy-back that was stopped midway, on real
// files: the original goes back only onto what the copy-back left, and the
// ledger waits while the folder is away.

#include <functional>

#include "file_checks.h"
#include "ledger_entry.h"
#include "win32_text.h"

namespace zarvel::wine_test {
namespace {

// The original has 50 bytes and the converted text 32. The two lengths matter to StoppedCopyBack,
// which joins a piece of each.
const std::string kOriginal = "%\r\nT0 (D6)\r\nG00Z50.\r\nX1.\r\nZ2.\r\nG00Z50.\r\nZ2.\r\nM30\r\n";
const std::string kConverted = "%\r\nG00Z50.\r\nX1.\r\nZ2.\r\n'2.\r\nM30\r\n";

// The entry of kind `kind` naming `path` as the file it is now (volume and
// file index, as the ledger knows files here).
LedgerEntry Noted(LedgerEntry::Kind kind, const std::string& path) {
  LedgerEntry entry;
  entry.kind = kind;
  entry.path = path;
  // Asking only for attributes and sharing everything keeps this open from clashing with other
  // handles. FILE_FLAG_BACKUP_SEMANTICS is needed because StoppedCopyBack also passes a folder,
  // which CreateFileW does not open without it.
  HANDLE file = ::CreateFileW(win32::Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info)) {
    entry.device = info.dwVolumeSerialNumber;
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. With high 1 and low 2 the index is 0x100000002.
    entry.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return entry;
}

// What a run stopped during the copy-back into `folder`part.nc (a second
// name other.nc) leaves, with its ledger in `ledger`; the original's name.
std::string StoppedCopyBack(const std::string& folder, const std::string& ledger) {
  const std::string path = folder + "part.nc";
  const std::string original = folder + "part.nc.zarvel-Orig01";
  const std::string converted = folder + "part.nc.converted.zarvel-Conv01";
  // The first 20 bytes are new, up to the Z2. in the converted text, and the other 30 are the
  // original's, starting at the LF that ends its first G00Z50. line. The file has 50 bytes and
  // matches neither text.
  WriteAll(path, kConverted.substr(0, 20) + kOriginal.substr(20));
  ::CreateHardLinkW(win32::Widen(folder + "other.nc").c_str(), win32::Widen(path).c_str(), nullptr);
  WriteAll(original, kOriginal);
  WriteAll(converted, kConverted);
  // The files have to exist before they are noted, as their identity is read from disk. For the
  // program and the folder only device and index are used afterwards, so the kind given here does
  // not matter.
  const LedgerEntry program = Noted(LedgerEntry::Kind::kFresh, path);
  std::string folderPath = folder;
  // The trailing backslash is dropped so that the path names the folder itself.
  folderPath.pop_back();
  const LedgerEntry folderFile = Noted(LedgerEntry::Kind::kFresh, folderPath);
  LedgerEntry copyBack = Noted(LedgerEntry::Kind::kCopyBack, converted);
  LedgerEntry entry = Noted(LedgerEntry::Kind::kOriginal, original);
  // Both entries must say which file the copy-back was writing into, by path and by identity. The
  // folder's identity goes into the copy-back entry alone.
  for (LedgerEntry* e : {&copyBack, &entry}) {
    e->programDevice = program.device;
    e->programIndex = program.index;
    e->program = path;
  }
  copyBack.folderDevice = folderFile.device;
  copyBack.folderIndex = folderFile.index;
  // Each of the two files beside the program is entered twice, first as fresh and then in its
  // role. The entries are joined with nothing between them, so FormatLedgerEntry has to end each
  // one itself.
  WriteAll(
      ledger + "\\zarvel-1-dead01.ledger",
      FormatLedgerEntry(Noted(LedgerEntry::Kind::kFresh, converted)) + FormatLedgerEntry(copyBack) +
          FormatLedgerEntry(Noted(LedgerEntry::Kind::kFresh, original)) + FormatLedgerEntry(entry));
  return original;
}

}  // namespace

void CheckStoppedCopyBack(FileCheckContext& ctx) {
  ctx.log.Step("a stopped copy-back: the original goes back only onto what it left");
  // What happened to the program between the stop and the next run, and whether the original may
  // then go back. A change made since must win over the recovery.
  struct Since {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool putBack;
  };
  const Since cases[] = {
      {"nothing", [](const std::string&) {}, true},
      {"a new version written into it",
       [](const std::string& path) { WriteAll(path, "G00Z1.\r\nG01X7.\r\n"); }, false},
      {"a line added", [](const std::string& path) { WriteAll(path, ReadAll(path) + "M30\r\n"); },
       false},
  };
  int n = 0;
  for (const Since& c : cases) {
    const std::string folder = ctx.Folder("stopped" + std::to_string(++n));
    std::string ledger = ctx.Folder("stopped-ledger" + std::to_string(n));
    // StoppedCopyBack and the listing below add their own backslash to the ledger folder.
    ledger.pop_back();
    const std::string original = StoppedCopyBack(folder, ledger);
    const std::string path = folder + "part.nc";
    c.change(path);
    // Read after the change and before the recovery, so that it holds the text the recovery must
    // leave alone.
    const std::string before = ReadAll(path);
    // A new file system on the same ledger folder plays the next run; it has to be made after the
    // ledger is written.
    LocalFileSystem fs(ledger);
    const std::vector<Recovery> recoveries = fs.RemoveLeftovers(path);
    const bool one = recoveries.size() == 1;
    // Testing the count first keeps recoveries[0] from being read when the list is empty. An
    // original that is kept is reported as a failure, one put back is not.
    ctx.log.Expect(one && recoveries[0].failure.Failed() == !c.putBack,
                   std::string(c.what) + ": " + (c.putBack ? "put back" : "kept and named"));
    const auto listing = Listing(folder);
    if (c.putBack) {
      // The original must be written into the same file. Moving it over part.nc would leave
      // other.nc with the half-copied bytes.
      ctx.log.Expect(ReadAll(path) == kOriginal && ReadAll(folder + "other.nc") == kOriginal,
                     "  both names have the original");
      ctx.log.Expect(listing == std::vector<std::string>{"other.nc", "part.nc"},
                     "  nothing else is left: " + Names(listing));
    } else {
      ctx.log.Expect(ReadAll(path) == before, "  the program is as it was written since");
      ctx.log.Expect(
          one && recoveries[0].failure.keptAs == original && ReadAll(original) == kOriginal,
          "  the original is kept at " + original);
    }
    // The ledger is finished with in all three cases, even where the original stays on disk,
    // because the recovery has already named it.
    ctx.log.Expect(Listing(ledger + "\\").empty(), "  the ledger is gone");
  }

  ctx.log.Step("a stopped copy-back whose folder is away waits for it");
  const std::string folder = ctx.Folder("away");
  std::string ledger = ctx.Folder("away-ledger");
  ledger.pop_back();
  StoppedCopyBack(folder, ledger);
  std::string folderPath = folder;
  folderPath.pop_back();
  const std::string moved = folderPath + "-moved";
  ctx.log.Expect(::MoveFileW(win32::Widen(folderPath).c_str(), win32::Widen(moved).c_str()),
                 "moved the folder away");
  {
    // The inner block ends this file system before another one opens the same ledger, as two
    // separate runs would.
    LocalFileSystem fs(ledger);
    ctx.log.Expect(fs.RemoveLeftovers(folder + "part.nc").empty(), "  nothing is said");
  }
  // The ledger is the only record of what the stopped run left, so dropping it while the folder is
  // away would leave the original unclaimed once the folder returns.
  ctx.log.Expect(Listing(ledger + "\\").size() == 1, "  the ledger stays");
  ::MoveFileW(win32::Widen(moved).c_str(), win32::Widen(folderPath).c_str());
  // Renaming the folder away and back keeps its identity and that of the files in it, so the
  // entries match again.
  LocalFileSystem fs(ledger);
  const std::vector<Recovery> recoveries = fs.RemoveLeftovers(folder + "part.nc");
  ctx.log.Expect(recoveries.size() == 1 && !recoveries[0].failure.Failed() &&
                     ReadAll(folder + "part.nc") == kOriginal,
                 "  back, the original goes back in");
}

}  // namespace zarvel::wine_test
