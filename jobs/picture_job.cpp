/*
 * Builds a toolpath from a program in two streamed passes, and separately puts finished picture
 * bytes on disk. The first pass yields the lift checks that the second pass's recorder takes
 * before its first block, so both passes must see the same file version. Writing works under a
 * fresh name, which becomes the requested one in the last step.
 */
#include "picture_job.h"

#include <vector>

#include "file_operations.h"
#include "job_steps.h"
#include "stream_analyse.h"
#include "stream_pipeline.h"

namespace zarvel {

bool ReadToolpath(FileSystem& fs, const std::string& path, RiskyLifts risky, Toolpath* toolpath,
                  FileError* error) {
  FileIdentity version;
  auto in = OpenVersion(fs, path, &version, error);
  if (!in) return false;
  StreamAnalyseOptions options;
  options.wantChecks = true;
  StreamAnalysis analysis;
  if (!StreamAnalyse(ReadFrom(*in, error), options, &analysis) ||
      !ReadAsOneVersion(*in, path, version, analysis.bytesRead, error)) {
    return false;
  }
  FileIdentity again;
  in = OpenVersion(fs, path, &again, error);
  if (!in) return false;
  if (again != version) return FailChanged(error, path);
  // kKeep and kRefuse both pass false here; kRemove alone passes true.
  ToolpathRecorder recorder(analysis.checks, risky == RiskyLifts::kRemove);
  std::vector<unsigned char> buffer(kStreamBlock);
  std::uint64_t bytesRead = 0;
  const bool read = ReadBlocksInto(buffer, ReadFrom(*in, error), &bytesRead,
                                   [&recorder](const unsigned char* data, std::size_t size) {
                                     recorder.Feed(data, size);
                                     return true;
                                   });
  // The caller's toolpath is assigned only after this test, so a failed reading leaves it
  // untouched.
  if (!read || !ReadAsOneVersion(*in, path, version, bytesRead, error)) return false;
  *toolpath = recorder.Finish();
  return true;
}

bool WritePictureFile(FileSystem& fs, const std::string& path, const std::string& bytes,
                      FileError* error) {
  std::string fresh;
  std::unique_ptr<OutputFile> out = fs.CreateFresh(path, Durability::kDurable, &fresh, error);
  if (!out) return false;
  FileIdentity written;
  bool ok = out->Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error) &&
            out->Commit(&written, error);
  out.reset();
  // A picture put over one keeps what that file was; a new one gets the
  // mode of any new file the user makes.
  FileIdentity before;
  // A failed Identify counts as no file there, and its error is dropped.
  const bool replaces = fs.Identify(path, &before, nullptr);
  ok = ok && (replaces ? fs.TakeMetadata(path, fresh, error) : fs.GiveUsualMode(fresh, error));
  // After an earlier failure the move is not tried, so whatever stands at `path` stays.
  if (!ok || !fs.MoveInto(fresh, path, error)) {
    // The caller never learns the fresh name, so the error names the requested path.
    if (error && error->path == fresh) error->path = path;
    fs.Remove(fresh);
    return false;
  }
  return true;
}

}  // namespace zarvel
