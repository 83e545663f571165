#include "ledger_sweep.h"

#include <algorithm>

namespace zarvel {
namespace {

using Kind = LedgerEntry::Kind;

// Whether the file `fresh` notes is kept: the last entry that names it at
// that name is a kKept one (a fresh entry after it claims it again).
bool WasKept(const std::vector<LedgerEntry>& entries, const LedgerEntry& fresh) {
  bool kept = false;
  for (const LedgerEntry& entry : entries) {
    const bool same = entry.device == fresh.device && entry.index == fresh.index &&
                      entry.born == fresh.born && entry.path == fresh.path;
    if (same && entry.kind == Kind::kKept) kept = true;
    if (same && entry.kind == Kind::kFresh) kept = false;
  }
  return kept;
}

}  // namespace

bool SweepEntries(const std::vector<LedgerEntry>& entries, const SweepCalls& calls,
                  std::vector<Recovery>* recoveries) {
  bool done = true;
  for (const LedgerEntry& entry : entries) {
    if (entry.kind != Kind::kOriginal) continue;
    Recovery recovery;
    done = calls.putOriginalBack(entry, &recovery) && done;
    if (!recovery.program.empty()) recoveries->push_back(recovery);
  }
  for (const LedgerEntry& entry : entries) {
    if (entry.kind == Kind::kFresh && !WasKept(entries, entry)) calls.removeFresh(entry);
    if (entry.kind == Kind::kSecondName && calls.removeSecondName) calls.removeSecondName(entry);
  }
  return done;
}

bool AnyStillStands(const std::vector<LedgerEntry>& noted,
                    const std::function<bool(const LedgerEntry&)>& stands) {
  return std::any_of(noted.begin(), noted.end(), [&](const LedgerEntry& entry) {
    return entry.kind != Kind::kKept && !(entry.kind == Kind::kFresh && WasKept(noted, entry)) &&
           stands(entry);
  });
}

}  // namespace zarvel
