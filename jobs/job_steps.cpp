#include "job_steps.h"

#include "file_operations.h"

namespace zarvel {

bool PassesSize(FileSystem& fs, const std::string& path, bool gate, JobStatus* failure,
                FileError* error) {
  std::uint64_t size = 0;
  if (!fs.GetSize(path, &size, error)) {
    *failure = JobStatus::kSizeUnreadable;
    return false;
  }
  if (gate && !PassesSizeGate(size)) {
    *failure = JobStatus::kSizeRefused;
    return false;
  }
  return true;
}

ReadFn ReadFrom(InputFile& in, FileError* error) {
  return [&in, error](unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    return in.Read(buffer, capacity, got, error);
  };
}

WriteFn WriteTo(OutputFile& out, FileError* error) {
  return [&out, error](const unsigned char* data, std::size_t size) {
    return out.Write(data, size, error);
  };
}

bool PrepareNames(FileSystem& fs, const std::string& path, const std::string& tempPath,
                  std::string* realPath, FileError* error) {
  return fs.ResolveLinks(path, realPath, error) &&
         fs.CheckNameFits(FreshNameOf(*realPath), error) &&
         (tempPath.empty() || fs.CheckNameFits(FreshNameOf(tempPath), error));
}

std::vector<Note> MissingNotes(bool liftsFound, bool removeToolParam, bool toolRunFound,
                               bool toolRunMisplaced) {
  std::vector<Note> notes;
  if (!liftsFound) notes.push_back({Note::kNoLifts});
  if (removeToolParam && !toolRunFound) {
    notes.push_back({toolRunMisplaced ? Note::kToolParamNotOwnLine : Note::kNoToolParam});
  }
  return notes;
}

}  // namespace zarvel
