/*
 * Settles early whether a job may go on: a size or name that fails stops it with a false return,
 * the reason left in the caller's status or error. The functions keep no state between calls. The
 * stream adapters only borrow the open file and the error they report to.
 */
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
  // With the gate off even an empty file passes, but its size must still be readable.
  if (gate && !PassesSizeGate(size)) {
    *failure = JobStatus::kSizeRefused;
    return false;
  }
  return true;
}

ReadFn ReadFrom(InputFile& in, FileError* error) {
  // Captured by reference: the file must outlive the returned function.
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
  if (!fs.ResolveLinks(path, realPath, error)) return false;
  // A fresh file's name too long is said of the name it is made from, the
  // program's or the working copy's: the only ones the user knows.
  const std::pair<const std::string*, const std::string*> bases[] = {{realPath, &path},
                                                                     {&tempPath, &tempPath}};
  for (const auto& [base, shown] : bases) {
    // An empty base, such as a job without a tempPath, has no fresh file to name.
    if (base->empty() || fs.CheckNameFits(FreshNameOf(*base), error)) continue;
    if (error) error->path = *shown;
    return false;
  }
  return true;
}

std::vector<Note> MissingNotes(bool liftsFound, bool removeToolParam, bool toolRunFound,
                               bool toolRunMisplaced) {
  std::vector<Note> notes;
  if (!liftsFound) notes.push_back({Note::kNoLifts});
  // A misplaced run counts only when none was found, so one note at most is added here.
  if (removeToolParam && !toolRunFound) {
    notes.push_back({toolRunMisplaced ? Note::kToolParamNotOwnLine : Note::kNoToolParam});
  }
  return notes;
}

}  // namespace zarvel
