#pragma once

// Browse and convert, the two commands of the program, as one pipeline that
// every front end drives. The pipeline says what happened in facts (a
// status, notes in the order they arose, a FileError); each front end turns
// them into its own words.

#include <cstdint>
#include <string>
#include <vector>

#include "file_system.h"
#include "job_notes.h"
#include "job_status.h"
#include "lift_checks.h"
#include "lift_form.h"
#include "machine_profile.h"
#include "nc_analysis.h"
#include "stream_compactor.h"

namespace zarvel {

// What happens to the working copy, from the browse that makes it to the
// convert that uses it.
enum class WorkingCopy {
  kShownThenDeleted,   // at tempPath, as the dialog shows it; deleted once converted
  kShownThenMarked,    // at tempPath; once converted, a marked copy takes its place
  kPrivateThenMarked,  // under a fresh name of its own; marked itself, then put at tempPath
};

// Whether the working copy is the caller's alone until a convert puts it
// at tempPath.
inline bool IsPrivate(WorkingCopy use) {
  return use == WorkingCopy::kPrivateThenMarked;
}

struct BrowseRequest {
  std::string path;
  std::string tempPath;
  WorkingCopy workingCopy = WorkingCopy::kShownThenDeleted;
  bool wantLiftLines = false;
  bool wantChecks = true;  // check each lift (LiftChecker), for the convert to ask
  AxisMotion zMotion = MachineProfile().Z();  // the Z axis the checks' savings are for
};

// The program a browse read, what it found, and the working copy it made:
// everything convert needs, and what lets it make sure it still works on
// the same files.
struct BrowsedProgram {
  std::string path;                 // as chosen
  std::string tempPath;             // where a kept working copy goes
  std::string realPath;             // the program's own file, links resolved
  FileIdentity programVersion;      // the version of the program that was read
  std::string workingCopy;          // where the working copy is
  FileIdentity workingCopyVersion;  // the working copy as browse made it
  bool privateCopy = false;         // it is not at tempPath (WorkingCopy::kPrivateThenMarked)
  NcAnalysis analysis;
  LiftChecks checks;  // one per lift, in order, when browse was asked to check
};

struct BrowseOutcome {
  JobStatus status = JobStatus::kOpenFailed;
  std::vector<Note> notes;
  BrowsedProgram program;                // complete when kAnalysed
  std::vector<std::uint32_t> liftLines;  // filled on request only
  FileError error;                       // why the size, the copy or the mapping failed
  std::vector<Recovery> recoveries;      // what this run put right after a stopped one
};

// Size gate, working copy, mapping and analysis of one NC program.
BrowseOutcome BrowseNcProgram(FileSystem& fs, const BrowseRequest& request);

struct ConvertRequest {
  BrowsedProgram program;
  bool removeToolParam = true;
  LiftForm form = LiftForm::kApostrophe;  // how a removed lift shows (the dialog's: the default)
  // A shown working copy is deleted or replaced by its marked copy, as the
  // user chooses; a private one is always marked itself.
  WorkingCopy workingCopy = WorkingCopy::kShownThenDeleted;
  // Keeps the original as FILE+suffix (numbered when taken); empty: not kept.
  std::string backupSuffix;
  // The lifts left in the program (0-based ordinals, ascending), for
  // example RiskyOrdinals(program.checks); a kept working copy is marked for
  // the others alone.
  std::vector<std::uint32_t> keptLifts;
  // Lifts that go whose place in the program as written is wanted too
  // (ascending): ConvertOutcome::shifts.
  std::vector<std::uint32_t> notedLifts;
};

struct ConvertOutcome {
  JobStatus status = JobStatus::kNoWorkingCopy;
  std::vector<Note> notes;
  FileError error;              // why the program was not rewritten
  FileError keepError;          // why a working copy to be kept could not be put in place
  std::string backup;           // where the original was kept, when it was
  std::uint32_t liftsKept = 0;  // the lifts the program kept (ConvertRequest::keptLifts)
  // Where the kept lifts and the noted ones stand in the program as written,
  // ascending by ordinal; filled once it is written.
  std::vector<LiftShift> shifts;
};

// Marks a copy of the working copy, writes the compacted program over the
// chosen one and keeps the marked copy or deletes the working copy on
// request. After any failure the working copy is as browse left it, so that
// converting again gives what the first try would have given.
ConvertOutcome ConvertNcProgram(FileSystem& fs, const ConvertRequest& request);

}  // namespace zarvel
