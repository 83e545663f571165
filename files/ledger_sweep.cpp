#include "ledger_sweep.h"

#include <algorithm>

namespace zarvel {
namespace {

using Kind = LedgerEntry::Kind;

bool SameFile(const LedgerEntry& a, const LedgerEntry& b) {
  return a.device == b.device && a.index == b.index && a.born == b.born &&
         a.generation == b.generation && a.path == b.path;
}

// Whether the file `fresh` notes is kept: the last entry that names it at
// that name is a kKept one (a fresh entry after it claims it again).
bool WasKept(const std::vector<LedgerEntry>& entries, const LedgerEntry& fresh) {
  bool kept = false;
  for (const LedgerEntry& entry : entries) {
    const bool same = SameFile(entry, fresh);
    if (same && entry.kind == Kind::kKept) kept = true;
    if (same && entry.kind == Kind::kFresh) kept = false;
  }
  return kept;
}

// The conversion that was being copied back into the program `original`
// was kept for; null when the ledger names none.
const LedgerEntry* CopyBackOf(const std::vector<LedgerEntry>& entries,
                              const LedgerEntry& original) {
  for (const LedgerEntry& entry : entries) {
    if (entry.kind == Kind::kCopyBack && entry.programDevice == original.programDevice &&
        entry.programIndex == original.programIndex && entry.program == original.program) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

bool SweepEntries(const std::vector<LedgerEntry>& entries, const SweepCalls& calls,
                  std::vector<Recovery>* recoveries) {
  bool done = true;
  std::vector<const LedgerEntry*> spared;  // fresh files the sweep must not remove
  for (const LedgerEntry& entry : entries) {
    if (entry.kind != Kind::kOriginal) continue;
    Recovery recovery;
    const LedgerEntry* copyBack = CopyBackOf(entries, entry);
    const bool finished = calls.putOriginalBack(entry, copyBack, &recovery);
    done = finished && done;
    if (!recovery.program.empty()) recoveries->push_back(recovery);
    spared.push_back(&entry);
    if (!finished && copyBack) spared.push_back(copyBack);
  }
  const auto isSpared = [&](const LedgerEntry& fresh) {
    return std::any_of(spared.begin(), spared.end(),
                       [&](const LedgerEntry* entry) { return SameFile(*entry, fresh); });
  };
  for (const LedgerEntry& entry : entries) {
    if (entry.kind == Kind::kFresh && !WasKept(entries, entry) && !isSpared(entry)) {
      done = calls.removeFresh(entry) && done;
    }
    if (entry.kind == Kind::kSecondName && calls.removeSecondName) calls.removeSecondName(entry);
  }
  return done;
}

bool AnyStillStands(const std::vector<LedgerEntry>& noted,
                    const std::function<bool(const LedgerEntry&)>& stands) {
  return std::any_of(noted.begin(), noted.end(), [&](const LedgerEntry& entry) {
    const bool mayBeKept = entry.kind == Kind::kFresh || entry.kind == Kind::kCopyBack;
    return entry.kind != Kind::kKept && !(mayBeKept && WasKept(noted, entry)) && stands(entry);
  });
}

}  // namespace zarvel
