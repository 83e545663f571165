#pragma once

// The ledger: what one process made among the user's files, written down in
// a folder of its own (never beside the programs) so that a later run can
// tell, beyond a name, which files a killed run left. A name says nothing:
// only a file the ledger names, with the device and index it had when it was
// made, is ours.
//
// One entry a line: a kind letter, the file's birth time (and "/" and its
// generation where told), device and index,
// the length of its path and the path (which may hold any byte but NUL); an original
// also names the program it was copied from, a conversion being copied
// back the program and the program's folder, and a fresh file the folder
// it was made in. A line cut short by a kill
// ends the ledger.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

struct LedgerEntry {
  enum class Kind : char {
    kFresh = 'F',       // a fresh file: removed once its run has ended
    kOriginal = 'O',    // a flushed copy of a program rewritten in its own file:
                        // put back into it should its run have ended midway
    kSecondName = 'B',  // a second name about to be given to a program as its
                        // backup: removed while the program still has it
    kKept = 'K',        // a fresh file of this run, made at a name of its own,
                        // is complete and the user's: never removed
    kCopyBack = 'C',    // the flushed conversion about to be copied back into a
                        // program with several names: with the original, the
                        // proof of what a stopped copy-back left in the program
  };
  Kind kind = Kind::kFresh;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  // When the file was made (statx's birth time, the creation time on
  // Windows), so that a file made later with the same index is not taken
  // for it; 0 where the file system does not tell.
  std::uint64_t born = 0;
  // The file system's generation of the index (Linux's FS_IOC_GETVERSION),
  // which tells apart a file made at a freed index within one tick of the
  // clock that stamps birth times; 0 where it is not told.
  std::uint32_t generation = 0;
  std::string path;
  // kOriginal: the program it was copied from; kSecondName: the program.
  std::uint64_t programDevice = 0;
  std::uint64_t programIndex = 0;
  std::string program;
  // kCopyBack: the folder that holds the program and its original, so that a
  // later run tells a folder it cannot reach from one without the original.
  // kFresh: the folder it was made in (0 0 where not noted), so that a later
  // run finds it in that folder wherever the folder went.
  std::uint64_t folderDevice = 0;
  std::uint64_t folderIndex = 0;

  // Whether the entry names two files: one and the program it stands for.
  bool NamesProgram() const {
    return kind == Kind::kOriginal || kind == Kind::kSecondName || kind == Kind::kCopyBack;
  }
};

// The entry of a second name `path` about to be given to the program
// `program`, the file (device, index).
LedgerEntry SecondNameEntry(std::uint64_t device, std::uint64_t index, std::string path,
                            std::string program);

std::string FormatLedgerEntry(const LedgerEntry& entry);

// The entries of a ledger, up to the first that is cut short or unreadable.
std::vector<LedgerEntry> ParseLedger(std::string_view text);

// The name of a ledger file: "zarvel-<process>-<unique>.ledger".
inline constexpr char kLedgerPrefix[] = "zarvel-";
inline constexpr char kLedgerExtension[] = ".ledger";

}  // namespace zarvel
