#include "nc_pipeline.h"

#include <cerrno>
#include <cstring>

#include "file_operations.h"
#include "tool_param.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

SizeNoticeFn NoticeTo(PipelineEvents& events) {
  return [&events](std::string_view text, std::string_view caption) {
    events.SizeNotice(text, caption);
  };
}

bool FailChanged(FileError* error, const std::string& path) {
  *error =
      FileError{path, "changed by another program since it was read", FileError::Kind::kChanged};
  return false;
}

BrowseStatus CheckSizeGate(FileSystem& fs, const std::string& path, PipelineEvents& events,
                           FileError* error) {
  std::uint64_t size = 0;
  if (!fs.GetSize(path, &size, error)) {
    events.Message(texts::kOpenFailed);
    return BrowseStatus::kSizeUnreadable;
  }
  if (size == 0 || size >= kSizeGate) {
    events.Message(texts::kFileTooLarge);
    return BrowseStatus::kSizeRefused;
  }
  return BrowseStatus::kAnalysed;
}

// Finds the program's own file and makes sure that every file a browse and
// a convert may make beside it and beside its working copy can be named,
// before anything is written.
bool PrepareNames(FileSystem& fs, const BrowseRequest& request, std::string* realPath,
                  FileError* error) {
  return fs.ResolveLinks(request.path, realPath, error) &&
         fs.CheckNameFits(FreshNameOf(*realPath), error) &&
         fs.CheckNameFits(FreshNameOf(request.tempPath), error);
}

// Analyses the working copy `name`; false when it cannot be mapped or no
// longer has the size it was made with.
bool Analyse(const std::string& name, const std::string& shownName, std::uint64_t expectedSize,
             bool wantLiftLines, PipelineEvents& events, BrowseResult* result) {
  CMappedFile file(NoticeTo(events));
  file.SetFileName(name);
  errno = 0;
  if (!file.Open()) {
    // The system's cause where there is one (a refused size has none).
    if (errno == EWOULDBLOCK) {
      result->error = FileError{shownName, kFileInUseCause};
    } else if (errno != 0) {
      result->error = FileError{shownName, std::strerror(errno)};
    }
    return false;
  }
  if (file.Length() != expectedSize) {
    result->error = FileError{name, "cut by another program", FileError::Kind::kChanged};
    return false;
  }
  result->analysis = AnalyseNcProgram(file);
  if (wantLiftLines) result->liftLines = LineNumbersOf(file, FindAll(file));
  return true;
}

// Puts the analysed fresh copy where the request wants the working copy.
bool PlaceWorkingCopy(FileSystem& fs, const BrowseRequest& request, const FreshCopy& copy,
                      BrowsedFiles* files, FileError* error) {
  files->workingCopyVersion = copy.identity;
  switch (request.place) {
    case WorkingCopyPlace::kAtTempPath:
      files->workingCopy = request.tempPath;
      return fs.MoveInto(copy.name, request.tempPath, error);
    case WorkingCopyPlace::kPrivate:
      files->workingCopy = copy.name;
      return true;
    case WorkingCopyPlace::kNone:
      fs.Remove(copy.name);
      return true;
  }
  return true;
}

BrowseStatus MakeAndAnalyse(FileSystem& fs, const BrowseRequest& request, PipelineEvents& events,
                            BrowseResult* result) {
  FreshCopy copy;
  if (!CopyToFresh(fs, request.path, request.tempPath, request.tempPath, &copy, &result->error)) {
    return result->error.kind == FileError::Kind::kChanged ? BrowseStatus::kChanged
                                                           : BrowseStatus::kCopyFailed;
  }
  result->files.programVersion = copy.sourceVersion;
  if (!Analyse(copy.name, request.tempPath, copy.identity.size, request.wantLiftLines, events,
               result)) {
    fs.Remove(copy.name);
    return result->error.kind == FileError::Kind::kChanged ? BrowseStatus::kChanged
                                                           : BrowseStatus::kOpenFailed;
  }
  if (!PlaceWorkingCopy(fs, request, copy, &result->files, &result->error)) {
    fs.Remove(copy.name);
    return BrowseStatus::kCopyFailed;
  }
  return BrowseStatus::kAnalysed;
}

void ReportBrowseFailure(const BrowseResult& result, PipelineEvents& events) {
  switch (result.status) {
    case BrowseStatus::kCopyFailed:
      events.FileException(result.error);
      break;
    case BrowseStatus::kChanged:
      events.Message(texts::kFileChanged);
      break;
    case BrowseStatus::kOpenFailed:
      events.Message(texts::kOpenFailed);
      break;
    default:
      break;
  }
}

}  // namespace

BrowseResult BrowseNcProgram(FileSystem& fs, const BrowseRequest& request, PipelineEvents& events) {
  BrowseResult result;
  result.status = CheckSizeGate(fs, request.path, events, &result.error);
  if (result.status != BrowseStatus::kAnalysed) return result;
  events.PathsAccepted(request.path, request.tempPath);
  if (!PrepareNames(fs, request, &result.files.realPath, &result.error)) {
    result.status = BrowseStatus::kCopyFailed;
  } else {
    fs.RemoveLeftovers(result.files.realPath);
    fs.RemoveLeftovers(request.tempPath);
    result.status = MakeAndAnalyse(fs, request, events, &result);
  }
  ReportBrowseFailure(result, events);
  return result;
}

namespace {

// A changed file is said in a message, any other failure in a file error.
ConvertStatus Fail(const FileError& error, PipelineEvents& events) {
  if (error.kind == FileError::Kind::kChanged) {
    events.Message(texts::kFileChanged);
    return ConvertStatus::kChanged;
  }
  events.FileException(error);
  return ConvertStatus::kWriteFailed;
}

// Whether the program and the working copy are still what browse found.
bool StillAsBrowsed(FileSystem& fs, const ConvertRequest& request, FileError* error) {
  const BrowsedFiles& files = request.files;
  FileIdentity now;
  // The chosen name must still lead to the program (a link may be turned).
  if (!fs.Identify(request.path, &now, error) || now != files.programVersion) {
    return FailChanged(error, request.path);
  }
  if (request.markInPlace) return true;
  if (!fs.Identify(files.workingCopy, &now, error) || now != files.workingCopyVersion) {
    return FailChanged(error, request.tempPath);
  }
  return true;
}

// The file to mark: a fresh copy of the working copy, so that the working
// copy itself only takes the marks once the program is written; or, when
// the request says so, the private working copy itself.
bool PrepareMarkedCopy(FileSystem& fs, const ConvertRequest& request, std::string* marked,
                       FileError* error) {
  const BrowsedFiles& files = request.files;
  FileIdentity now;
  if (request.markInPlace) {
    if (!fs.Identify(files.workingCopy, &now, error)) return false;
    if (now != files.workingCopyVersion) return FailChanged(error, files.workingCopy);
    *marked = files.workingCopy;
    return true;
  }
  FreshCopy copy;
  // A failure of the copy itself names the program, whose conversion it
  // stops; one of the working copy names the working copy.
  if (!CopyToFresh(fs, files.workingCopy, request.tempPath, request.path, &copy, error)) {
    return false;
  }
  if (copy.sourceVersion != files.workingCopyVersion) {
    fs.Remove(copy.name);
    return FailChanged(error, request.tempPath);
  }
  *marked = copy.name;
  return true;
}

// Marks the lifts and, on request, the tool-parameter run, with the
// messages of what is not there. True when anything was marked.
bool Mark(CMappedFile& file, const ConvertRequest& request, PipelineEvents& events) {
  bool marked = false;
  if (!request.liftCount.empty() && request.liftCount != "0") {
    file.SetPattern(BuildLiftPattern(request.safeHeight));
    file.MarkLifts();
    marked = true;
  } else {
    events.Message(texts::kNoLifts);
  }
  if (request.removeToolParam) {
    if (MarkToolParam(file)) {
      marked = true;
    } else {
      events.Message(texts::kNoToolParam);
    }
  }
  return marked;
}

bool Save(FileSystem& fs, const ConvertRequest& request, const CMappedFile& file,
          FileError* error) {
  const BrowsedFiles& files = request.files;
  const LastCheck stillAsBrowsed = [&](FileError* e) { return StillAsBrowsed(fs, request, e); };
  return fs.CheckReplaceable(files.realPath, files.programVersion, error) &&
         stillAsBrowsed(error) &&
         file.SaveCompacted(fs, files.realPath, files.programVersion, stillAsBrowsed, error);
}

// After the command: the marked copy becomes the working copy when it is
// kept, else both go. A failed command leaves the working copy as browse
// made it (a private one is removed unless it is to be kept).
void FinishWorkingCopy(FileSystem& fs, const ConvertRequest& request, const std::string& marked,
                       bool succeeded, PipelineEvents& events) {
  const BrowsedFiles& files = request.files;
  if (request.deleteWorkingCopy) {
    fs.Remove(marked);
    if (!request.markInPlace && succeeded)
      fs.RemoveIfSame(files.workingCopy, files.workingCopyVersion);
    return;
  }
  if (!succeeded && !request.markInPlace) {
    fs.Remove(marked);
    return;
  }
  FileError error;
  if (!fs.MoveInto(marked, request.tempPath, &error)) {
    fs.Remove(marked);
    events.FileException(error);
  }
}

}  // namespace

ConvertResult ConvertNcProgram(FileSystem& fs, const ConvertRequest& request,
                               PipelineEvents& events) {
  ConvertResult result;
  std::string marked;
  if (!PrepareMarkedCopy(fs, request, &marked, &result.error)) {
    if (result.error.kind == FileError::Kind::kChanged || result.error.path == request.path) {
      result.status = Fail(result.error, events);
    } else {
      events.Message(texts::kCreateFailed);
      result.status = ConvertStatus::kOpenFailed;
    }
    if (request.markInPlace) fs.Remove(request.files.workingCopy);
    return result;
  }
  CMappedFile file(NoticeTo(events));
  file.SetFileName(marked);
  if (!file.Open()) {
    events.Message(texts::kCreateFailed);
    result.error = FileError{request.tempPath, texts::kCreateFailed};
    FinishWorkingCopy(fs, request, marked, false, events);
    return result;
  }
  const bool anyMarked = Mark(file, request, events);
  result.status = anyMarked ? ConvertStatus::kConverted : ConvertStatus::kNothingToConvert;
  if (anyMarked && !Save(fs, request, file, &result.error)) {
    file.Close();
    result.status = Fail(result.error, events);
    FinishWorkingCopy(fs, request, marked, false, events);
    return result;
  }
  if (anyMarked) events.Message(ConvertedMessage(request.path));
  file.Close();
  FinishWorkingCopy(fs, request, marked, true, events);
  return result;
}

std::string ConvertedMessage(std::string_view path) {
  std::string text = texts::kConvertedBefore;
  text += path;
  text += texts::kConvertedAfter;
  return text;
}

}  // namespace zarvel
