#include "nc_pipeline.h"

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

bool ReservePrivateName(FileSystem& fs, const std::string& path, std::string* name,
                        FileError* error) {
  auto reserved = fs.CreateBeside(path, name, error);
  return reserved && reserved->Commit(error);
}

}  // namespace

BrowseResult BrowseNcProgram(FileSystem& fs, const BrowseRequest& request, PipelineEvents& events) {
  BrowseResult result;
  result.status = CheckSizeGate(fs, request.path, events, &result.error);
  if (result.status != BrowseStatus::kAnalysed) return result;
  result.tempPath = request.tempPath;
  if (request.privateWorkingCopy &&
      !ReservePrivateName(fs, request.path, &result.tempPath, &result.error)) {
    events.FileException(result.error);
    result.status = BrowseStatus::kCopyFailed;
    return result;
  }
  events.PathsAccepted(request.path, result.tempPath);

  if (!CopyFileContents(fs, request.path, result.tempPath, &result.error)) {
    events.FileException(result.error);
    result.status = BrowseStatus::kCopyFailed;
    return result;
  }
  CMappedFile file(NoticeTo(events));
  file.SetFileName(result.tempPath);
  if (!file.Open()) {
    events.Message(texts::kOpenFailed);
    result.status = BrowseStatus::kOpenFailed;
    return result;
  }
  result.analysis = AnalyseNcProgram(file);
  if (request.wantLiftLines) result.liftLines = LineNumbersOf(file, FindAll(file));
  file.Close();
  return result;
}

ConvertStatus ConvertNcProgram(FileSystem& fs, const ConvertRequest& request,
                               PipelineEvents& events) {
  CMappedFile file(NoticeTo(events));
  file.SetFileName(request.tempPath);
  if (!file.Open()) {
    events.Message(texts::kCreateFailed);
    return ConvertStatus::kOpenFailed;
  }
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
  if (marked) {
    FileError error;
    if (!file.SaveCompacted(fs, request.path, &error)) {
      file.Close();
      events.FileException(error);
      return ConvertStatus::kWriteFailed;
    }
    events.Message(ConvertedMessage(request.path));
  }
  file.Close();
  if (request.deleteWorkingCopy) fs.Remove(request.tempPath);
  return marked ? ConvertStatus::kConverted : ConvertStatus::kNothingToConvert;
}

std::string ConvertedMessage(std::string_view path) {
  std::string text = texts::kConvertedBefore;
  text += path;
  text += texts::kConvertedAfter;
  return text;
}

}  // namespace zarvel
