#include "nc_pipeline.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "fault_guard.h"
#include "file_operations.h"
#include "job_steps.h"
#include "mapped_file.h"
#include "stream_analyse.h"
#include "stream_convert.h"
#include "tool_param.h"

namespace zarvel {
namespace {

SizeNoticeFn NoteTo(std::vector<Note>* notes) {
  return [notes](std::uint32_t limitMb) { notes->push_back({Note::kSizeLimit, limitMb}); };
}

// --- Browse -----------------------------------------------------------------

// The cause of a mapping that failed, where the system gave one (a refused
// size gives none: its note says it), naming the file the user knows.
void NoteMappingCause(const CMappedFile& file, const std::string& shownName, FileError* error) {
  if (!file.OpenError().Failed()) return;
  *error = file.OpenError();
  error->path = shownName;
}

// Analyses the working copy `name`; false when it cannot be mapped or no
// longer has the size it was made with.
bool Analyse(FileSystem& fs, const std::string& name, std::uint64_t expectedSize,
             const BrowseRequest& request, BrowseOutcome* result) {
  CMappedFile file(NoteTo(&result->notes), &fs);
  file.SetFileName(name);
  if (!file.Open()) {
    NoteMappingCause(file, request.tempPath, &result->error);
    return false;
  }
  if (file.Length() != expectedSize) {
    return FailChanged(&result->error, request.tempPath, FileError::Code::kCut);
  }
  // Another program may cut the working copy while it is read through the
  // mapping: that is a report, never the end of the program.
  const MappedFaultGuard guard(file.MutableData(), file.Length());
  StreamAnalyseOptions options;
  options.wantLiftLines = request.wantLiftLines;
  options.wantChecks = request.wantChecks;
  options.findToolRun = true;
  options.zMotion = request.zMotion;
  StreamAnalysis read;
  AnalyseInPlace(file.Data(), file.Length(), options, &read);
  result->program.analysis = std::move(read.analysis);
  result->liftLines = std::move(read.liftLines);
  result->program.checks = std::move(read.checks);
  if (guard.Faulted()) return FailChanged(&result->error, request.tempPath, FileError::Code::kCut);
  return true;
}

// Puts the analysed fresh copy where the request wants the working copy.
bool PlaceWorkingCopy(FileSystem& fs, const BrowseRequest& request, const FreshCopy& copy,
                      BrowsedProgram* program, FileError* error) {
  program->workingCopyVersion = copy.identity;
  program->privateCopy = IsPrivate(request.workingCopy);
  if (program->privateCopy) {
    program->workingCopy = copy.name;
    return true;
  }
  program->workingCopy = request.tempPath;
  if (!fs.MoveInto(copy.name, request.tempPath, error)) return false;
  // The rename changed its change time, and nothing else.
  FileIdentity placed;
  if (!fs.Identify(request.tempPath, &placed, error)) return false;
  if (!placed.SameBytes(copy.identity)) return FailChanged(error, request.tempPath);
  program->workingCopyVersion = placed;
  return true;
}

JobStatus MakeAndAnalyse(FileSystem& fs, const BrowseRequest& request, BrowseOutcome* result) {
  FreshCopy copy;
  if (!CopyToFresh(fs, request.path, request.tempPath, request.tempPath, Durability::kScratch,
                   &copy, &result->error)) {
    return result->error.IsChange() ? JobStatus::kChanged : JobStatus::kFailed;
  }
  result->program.programVersion = copy.sourceVersion;
  if (!Analyse(fs, copy.name, copy.identity.size, request, result)) {
    fs.Remove(copy.name);
    return result->error.IsChange() ? JobStatus::kChanged : JobStatus::kOpenFailed;
  }
  if (!PlaceWorkingCopy(fs, request, copy, &result->program, &result->error)) {
    fs.Remove(copy.name);
    return JobStatus::kFailed;
  }
  // A working copy put over a second name of the program changed the
  // program's change time (it lost a name), and nothing else.
  FileIdentity now;
  if (fs.Identify(request.path, &now, nullptr) && now.SameBytes(copy.sourceVersion)) {
    now.links = copy.sourceVersion.links;
    result->program.programVersion = now;
  }
  return JobStatus::kAnalysed;
}

}  // namespace

BrowseOutcome BrowseNcProgram(FileSystem& fs, const BrowseRequest& request) {
  BrowseOutcome result;
  result.program.path = request.path;
  result.program.tempPath = request.tempPath;
  if (!PassesSize(fs, request.path, true, &result.status, &result.error)) return result;
  if (!PrepareNames(fs, request.path, request.tempPath, &result.program.realPath, &result.error)) {
    result.status = JobStatus::kFailed;
    return result;
  }
  for (const std::string& base : {result.program.realPath, request.tempPath}) {
    for (Recovery& recovery : fs.RemoveLeftovers(base)) {
      result.recoveries.push_back(std::move(recovery));
    }
  }
  result.status = MakeAndAnalyse(fs, request, &result);
  return result;
}

// --- Convert ----------------------------------------------------------------

namespace {

// How many of the program's lifts the request keeps.
std::uint32_t KeptOf(const ConvertRequest& request) {
  const std::uint32_t lifts = request.program.analysis.liftCount;
  return static_cast<std::uint32_t>(
      std::count_if(request.keptLifts.begin(), request.keptLifts.end(),
                    [lifts](std::uint32_t ordinal) { return ordinal < lifts; }));
}

// A shown working copy the user wants gone: read, never marked, then deleted.
bool DeletesWorkingCopy(const ConvertRequest& request) {
  return request.workingCopy == WorkingCopy::kShownThenDeleted && !request.program.privateCopy;
}

// Whether the program and the working copy are still what browse found.
bool StillAsBrowsed(FileSystem& fs, const ConvertRequest& request, FileError* error) {
  const BrowsedProgram& program = request.program;
  FileIdentity now;
  // The chosen name must still lead to the program (a link may be turned).
  if (!fs.Identify(program.path, &now, error) || now != program.programVersion) {
    return FailChanged(error, program.path);
  }
  if (request.program.privateCopy) return true;
  if (!fs.Identify(program.workingCopy, &now, error) || now != program.workingCopyVersion) {
    return FailChanged(error, program.tempPath);
  }
  return true;
}

// The file to mark: a fresh copy of the working copy, so that the working
// copy itself only takes the marks once the program is written; or, when
// the request says so, the private working copy itself.
bool PrepareMarkedCopy(FileSystem& fs, const ConvertRequest& request, std::string* marked,
                       FileIdentity* version, FileError* error) {
  const BrowsedProgram& program = request.program;
  if (request.program.privateCopy) {
    if (!fs.Identify(program.workingCopy, version, error)) return false;
    if (*version != program.workingCopyVersion) return FailChanged(error, program.workingCopy);
    *marked = program.workingCopy;
    return true;
  }
  FreshCopy copy;
  // A failure of the copy itself names the program, whose conversion it
  // stops; one of the working copy names the working copy.
  if (!CopyToFresh(fs, program.workingCopy, program.tempPath, program.path, Durability::kScratch,
                   &copy, error)) {
    return false;
  }
  if (copy.sourceVersion != program.workingCopyVersion) {
    fs.Remove(copy.name);
    return FailChanged(error, program.tempPath);
  }
  *marked = copy.name;
  *version = copy.identity;
  return true;
}

// Whether the marked copy, now open and mapped, is still the version
// `version` that was made or checked by name: from here on the mapping
// itself sees what others write to it.
bool MappedAsMade(FileSystem& fs, const std::string& marked, const FileIdentity& version,
                  const ConvertRequest& request, FileError* error) {
  FileIdentity now;
  if (fs.Identify(marked, &now, nullptr) && now == version) return true;
  return FailChanged(error, request.program.tempPath);
}

// Marks the lifts and, on request, the tool-parameter run, noting what is
// not there. True when anything was marked.
bool Mark(CMappedFile& file, const ConvertRequest& request, std::vector<Note>* notes) {
  const NcAnalysis& analysis = request.program.analysis;
  bool marked = false;
  if (analysis.liftCount > 0) {
    file.SetPattern(BuildLiftPattern(analysis.safeHeight));
    file.SetLiftForm(request.form);
    file.MarkLiftsExcept(request.keptLifts, request.notedLifts);
    marked = KeptOf(request) < analysis.liftCount;
  } else {
    notes->push_back({Note::kNoLifts});
  }
  if (request.removeToolParam) {
    bool misplaced = false;
    if (MarkToolParam(file, &misplaced)) {
      marked = true;
    } else {
      notes->push_back({misplaced ? Note::kToolParamNotOwnLine : Note::kNoToolParam});
    }
  }
  return marked;
}

// Writes the new program over the old one, making `lastCheck` right before
// the replace.
using ProgramWriter = std::function<bool(const LastCheck& lastCheck, FileError* error)>;

// Runs `write` once the program may still be replaced and the files are
// still what browse found; it checks that again right before the replace.
bool ReplaceProgram(FileSystem& fs, const ConvertRequest& request, const ProgramWriter& write,
                    FileError* error) {
  const BrowsedProgram& program = request.program;
  const LastCheck stillAsBrowsed = [&](FileError* e) { return StillAsBrowsed(fs, request, e); };
  return fs.CheckReplaceable(program.realPath, program.programVersion, error) &&
         stillAsBrowsed(error) && write(stillAsBrowsed, error);
}

// Writes the program from the marked copy `marked`, which the user knows
// as the working copy: a failure of it names the working copy.
bool Save(FileSystem& fs, const ConvertRequest& request, const CMappedFile& file,
          const std::string& marked, KeepOriginal* keep, std::vector<LiftShift>* shifts,
          FileError* error) {
  const BrowsedProgram& program = request.program;
  const bool saved = ReplaceProgram(
      fs, request,
      [&](const LastCheck& lastCheck, FileError* e) {
        return file.SaveCompacted(fs, program.realPath, program.programVersion, lastCheck, e, keep,
                                  shifts);
      },
      error);
  if (!saved && error && error->path == marked) error->path = program.tempPath;
  return saved;
}

// After a marking command (which a convert that deletes a shown working
// copy never is, see ConvertWithoutMarking): the marked copy becomes the
// working copy. A failed command leaves a shown working copy as browse made
// it, and puts a private one at its place all the same.
void FinishWorkingCopy(FileSystem& fs, const ConvertRequest& request, const std::string& marked,
                       bool succeeded, FileError* keepError) {
  const BrowsedProgram& program = request.program;
  if (!succeeded && !request.program.privateCopy) {
    fs.Remove(marked);
    return;
  }
  if (!fs.MoveInto(marked, program.tempPath, keepError)) fs.Remove(marked);
}

// Writes the compacted program from the working copy as it is read, marking
// nothing: the working copy goes once the program is written. It is read,
// not mapped: another program that cuts it meanwhile makes a short read,
// which the check of its version finds, where a mapping would fault.
bool SaveStreaming(FileSystem& fs, const ConvertRequest& request,
                   std::unique_ptr<InputFile> workingCopy, StreamConversion* conversion,
                   bool* unchanged, KeepOriginal* keep, FileError* error) {
  const BrowsedProgram& program = request.program;
  const FileProducer produce = [&](OutputFile& out, FileError* e) {
    StreamConvertOptions options;
    options.removeToolParam = request.removeToolParam;
    options.form = request.form;
    options.keptLifts = request.keptLifts;
    options.notedLifts = request.notedLifts;
    options.truncate = [&out, e](std::uint64_t size) { return out.Truncate(size, e); };
    bool written = StreamConvert(ReadFrom(*workingCopy, e), WriteTo(out, e), options, conversion);
    written = written && ReadAsOneVersion(*workingCopy, program.tempPath,
                                          program.workingCopyVersion, conversion->bytesRead, e);
    workingCopy.reset();  // read in full; it is deleted afterwards
    *unchanged = written && !conversion->Changed();
    return written && !*unchanged;
  };
  return ReplaceProgram(
      fs, request,
      [&](const LastCheck& lastCheck, FileError* e) {
        return WriteFileAtomically(fs, program.realPath, program.programVersion, produce, lastCheck,
                                   e, keep);
      },
      error);
}

// Opens the working copy for reading, as the version browse made; null
// where it cannot be opened (kNoWorkingCopy) or is another version
// (kChanged), with result->status and result->error set.
std::unique_ptr<InputFile> OpenAsBrowsed(FileSystem& fs, const BrowsedProgram& program,
                                         ConvertOutcome* result) {
  auto workingCopy = fs.OpenForReading(program.workingCopy, &result->error);
  FileIdentity now;
  if (!workingCopy || !workingCopy->Identify(&now, &result->error)) {
    result->status = JobStatus::kNoWorkingCopy;
    return nullptr;
  }
  if (now != program.workingCopyVersion) {
    FailChanged(&result->error, program.tempPath);
    result->status = JobStatus::kChanged;
    return nullptr;
  }
  return workingCopy;
}

// The convert of a working copy that is deleted afterwards: nothing needs
// marking, so the working copy is only read.
ConvertOutcome ConvertWithoutMarking(FileSystem& fs, const ConvertRequest& request) {
  ConvertOutcome result;
  const BrowsedProgram& program = request.program;
  auto workingCopy = OpenAsBrowsed(fs, program, &result);
  if (!workingCopy) return result;
  // Known from the browse, and said first, as a marking convert says them.
  const NcAnalysis& analysis = request.program.analysis;
  result.notes = MissingNotes(analysis.liftCount > 0, request.removeToolParam, analysis.hasToolRun,
                              analysis.toolRunMisplaced);
  StreamConversion conversion;
  bool unchanged = false;
  KeepOriginal keep;
  keep.suffix = request.backupSuffix;
  const bool saved = SaveStreaming(fs, request, std::move(workingCopy), &conversion, &unchanged,
                                   &keep, &result.error);
  result.backup = keep.keptAs;
  // Read whole, the conversion itself knows what was missing: with lifts
  // kept, a kept lift's bytes may hold what the tool-parameter run is
  // sought by.
  if (conversion.failure == StreamFailure::kNone &&
      conversion.bytesRead == program.workingCopyVersion.size) {
    result.notes = MissingNotes(conversion.analysis.liftCount > 0, request.removeToolParam,
                                conversion.toolParamRemoved, conversion.toolParamMisplaced);
    result.liftsKept = conversion.liftsKept;
  }
  if (saved) result.shifts = std::move(conversion.shifts);
  if (saved || unchanged) {
    result.status = saved ? JobStatus::kConverted : JobStatus::kNothingToConvert;
    if (!result.error.afterCommit && !result.error.ownerChanged) result.error = FileError{};
    fs.RemoveIfSame(program.workingCopy, program.workingCopyVersion);
    return result;
  }
  result.status = FailureOf(result.error, JobStatus::kFailed);
  return result;
}

// Maps the marked copy, marks it and writes the program from it, closing it
// again before it returns; false when the convert failed, with
// result->status set.
bool MarkAndSave(FileSystem& fs, const ConvertRequest& request, const std::string& marked,
                 const FileIdentity& markedVersion, ConvertOutcome* result) {
  CMappedFile file(NoteTo(&result->notes), &fs);
  file.SetFileName(marked);
  if (!file.Open()) {
    result->status = JobStatus::kNoWorkingCopy;
    NoteMappingCause(file, request.program.tempPath, &result->error);
    return false;
  }
  result->status = JobStatus::kChanged;
  if (!MappedAsMade(fs, marked, markedVersion, request, &result->error)) return false;
  bool anyMarked = false;
  {
    // The marks go through the mapping, which a cut makes fault: see Analyse.
    const MappedFaultGuard guard(file.MutableData(), file.Length());
    anyMarked = Mark(file, request, &result->notes);
    if (guard.Faulted()) {
      return FailChanged(&result->error, request.program.tempPath, FileError::Code::kCut);
    }
  }
  result->liftsKept = KeptOf(request);
  result->status = anyMarked ? JobStatus::kConverted : JobStatus::kNothingToConvert;
  KeepOriginal keep;
  keep.suffix = request.backupSuffix;
  const bool saved =
      !anyMarked || Save(fs, request, file, marked, &keep, &result->shifts, &result->error);
  result->backup = keep.keptAs;
  if (!saved) result->status = FailureOf(result->error, JobStatus::kFailed);
  return saved;
}

}  // namespace

ConvertOutcome ConvertNcProgram(FileSystem& fs, const ConvertRequest& request) {
  if (DeletesWorkingCopy(request)) return ConvertWithoutMarking(fs, request);
  ConvertOutcome result;
  std::string marked;
  FileIdentity markedVersion;
  if (!PrepareMarkedCopy(fs, request, &marked, &markedVersion, &result.error)) {
    const bool ownFailure = result.error.path == request.program.path;
    result.status = result.error.IsChange() || ownFailure
                        ? FailureOf(result.error, JobStatus::kFailed)
                        : JobStatus::kNoWorkingCopy;
    if (request.program.privateCopy) fs.Remove(request.program.workingCopy);
    return result;
  }
  const bool succeeded = MarkAndSave(fs, request, marked, markedVersion, &result);
  FinishWorkingCopy(fs, request, marked, succeeded, &result.keepError);
  return result;
}

}  // namespace zarvel
