#pragma once

// What a sweep of the ledgers does, the same on every platform: which
// entries of an ended run's ledger are acted on, and in which order. Each
// platform's ledger gives the calls that act on the files.

#include <functional>
#include <vector>

#include "file_system.h"
#include "ledger_entry.h"

namespace zarvel {

struct SweepCalls {
  // Puts an original back into its program, but only where the program
  // holds what the copy-back of the conversion `copyBack` names left (null
  // for a ledger that names none: the original is then kept). False when a
  // later run is to try again; *recovery names no program when there was
  // nothing to put back (the run got to its end).
  std::function<bool(const LedgerEntry& entry, const LedgerEntry* copyBack, Recovery* recovery)>
      putOriginalBack;
  // Removes a fresh file while it is still the file noted and nobody holds
  // it. False when a later run is to look again: the folder it was made in
  // is away (renamed, not mounted) and not where this run works.
  std::function<bool(const LedgerEntry& entry)> removeFresh;
  // Removes a second name while the program still has it.
  std::function<void(const LedgerEntry& entry)> removeSecondName;
};

// Acts on the entries of an ended run's ledger: originals go back first
// (their own fresh entries then name files that are gone), then the fresh
// files and second names go, but no fresh file that the run noted as kept,
// no original (put back, it went; kept, it is the user's), and no
// conversion whose original is to be tried again.
// True when the ledger itself may go: nothing is left to try again.
bool SweepEntries(const std::vector<LedgerEntry>& entries, const SweepCalls& calls,
                  std::vector<Recovery>* recoveries);

// Whether a living run's ledger must outlive it: a file it noted still
// stands, as `stands` tells, and is not one it kept.
bool AnyStillStands(const std::vector<LedgerEntry>& noted,
                    const std::function<bool(const LedgerEntry&)>& stands);

}  // namespace zarvel
