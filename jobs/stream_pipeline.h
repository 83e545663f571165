#pragma once

// zarvel-cli's way through a program: read once, a block at a time, and
// the compacted program written beside it as it is read, then put in its
// place with every check of the mapped pipeline. No working copy, memory
// that does not grow with the program, and the same bytes as a browse and
// a convert give.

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
#include "risky_lifts.h"
#include "stream_compactor.h"
#include "stream_io.h"

namespace zarvel {

// What converting a program means, for the conversion and for its diff.
struct ConversionRequest {
  std::string path;
  bool removeToolParam = true;
  LiftForm form = LiftForm::kApostrophe;  // how a removed lift shows
  bool sizeGate = true;     // refuse what the dialog refuses: 0 or kSizeGate bytes and more
  bool wantChecks = false;  // classify the lifts (LiftChecker)
  // What becomes of the risky lifts. Unless they are removed, the lifts are
  // checked first, in a reading of their own.
  RiskyLifts risky = RiskyLifts::kKeep;
  // The Z axis what removing each lift saves is estimated for.
  AxisMotion zMotion = MachineProfile().Z();
  // Converts a program that looks converted already (NcAnalysis::
  // looksConverted); without it such a program is left as it is.
  bool again = false;
};

struct StreamRequest : ConversionRequest {
  // The working copy's name of the dialog and --keep-temp: what their killed
  // runs left beside it is removed too.
  std::string tempPath;
  bool dryRun = false;  // read and analyse only; write nothing at all
  bool wantLiftLines = false;
  // Keeps the original as FILE+suffix (numbered when taken); empty: not kept.
  std::string backupSuffix;
};

struct StreamOutcome {
  JobStatus status = JobStatus::kFailed;
  std::vector<Note> notes;  // kNoLifts, kNoToolParam, in the order a convert gives them
  NcAnalysis analysis;
  bool analysed = false;                 // `analysis` is of the whole program, read as one version
  std::vector<std::uint32_t> liftLines;  // filled on request only
  std::string backup;                    // where the original was kept, when it was
  LiftChecks checks;                     // filled when the lifts were checked
  // The lifts the conversion leaves in (0-based ordinals, ascending), or
  // would leave in (a dry run); empty when every lift goes.
  std::vector<std::uint32_t> keptLifts;
  // Where the kept lifts stand in the program as written, and with
  // --risky=remove the risky lifts that went: filled once it is written.
  std::vector<LiftShift> shifts;
  FileError error;
  // --keep-temp (ConvertKeepingWorkingCopy): why the marked working copy
  // could not be put at tempPath.
  FileError keepError;
  std::vector<Recovery> recoveries;  // what this run put right after a stopped one
};

StreamOutcome StreamNcProgram(FileSystem& fs, const StreamRequest& request);

// Opens the program and takes the version it is read as.
std::unique_ptr<InputFile> OpenVersion(FileSystem& fs, const std::string& path,
                                       FileIdentity* version, FileError* error);
// Whether the request has the lifts checked before anything else.
bool WantsChecks(const ConversionRequest& request);
// After the check: kRefused when the request refuses a program with a risky
// lift and this one has one, else kAnalysed, with outcome->keptLifts set.
JobStatus ApplyRiskyLifts(const ConversionRequest& request, StreamOutcome* outcome);
// The notes a conversion gives, once the whole program was read.
std::vector<Note> ConversionNotes(const ConversionRequest& request, bool liftsFound,
                                  bool toolParamRemoved, bool toolParamMisplaced);

}  // namespace zarvel
