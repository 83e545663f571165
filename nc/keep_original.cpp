#include "keep_original.h"

#include "file_operations.h"

namespace zarvel {
namespace {

// Names past this many taken ones are not tried: something is wrong.
constexpr unsigned kMostNumbered = 100000;

std::string CandidateName(const std::string& path, const std::string& suffix, unsigned number) {
  std::string name = path + suffix;
  if (number > 0) name += "." + std::to_string(number);
  return name;
}

bool TooManyTaken(const std::string& path, const std::string& suffix, FileError* error) {
  if (error) {
    *error = FileError{CandidateName(path, suffix, kMostNumbered),
                       "every backup name up to this one is taken"};
  }
  return false;
}

// The program's own file under the first free name. kNoLinks in the error
// when the file system gives no file a second name.
bool LinkUnderFreeName(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                       KeepOriginal* keep, FileError* error) {
  for (unsigned number = 0; number < kMostNumbered; ++number) {
    const std::string name = CandidateName(path, keep->suffix, number);
    FileError failure;
    if (fs.AddName(path, expected, name, &failure)) {
      keep->keptAs = name;
      keep->identity = expected;
      return true;
    }
    if (failure.kind != FileError::Kind::kExists) {
      if (error) *error = failure;
      return false;
    }
  }
  return TooManyTaken(path, keep->suffix, error);
}

// A flushed copy of the version `expected`, renamed to the first free name.
bool CopyUnderFreeName(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                       KeepOriginal* keep, FileError* error) {
  // Made under the program's own fresh name, which a later run sweeps up
  // should this one be killed midway.
  FreshCopy copy;
  const std::string first = CandidateName(path, keep->suffix, 0);
  if (!CopyToFresh(fs, path, path, first, Durability::kDurable, &copy, error)) return false;
  if (copy.sourceVersion != expected) {
    fs.Remove(copy.name);
    return FailChanged(error, path);
  }
  for (unsigned number = 0; number < kMostNumbered; ++number) {
    const std::string name = CandidateName(path, keep->suffix, number);
    FileError failure;
    if (fs.MoveToFreeName(copy.name, name, &failure)) {
      keep->keptAs = name;
      keep->identity = copy.identity;
      return true;
    }
    if (failure.kind != FileError::Kind::kExists) {
      fs.Remove(copy.name);
      if (error) *error = failure;
      return false;
    }
  }
  fs.Remove(copy.name);
  return TooManyTaken(path, keep->suffix, error);
}

}  // namespace

bool KeepOriginalOf(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                    KeepOriginal* keep, FileError* error) {
  // A program with other names is rewritten in its own file, which a second
  // name would follow: it is copied instead.
  if (expected.links <= 1) {
    FileError failure;
    if (LinkUnderFreeName(fs, path, expected, keep, &failure)) return true;
    if (failure.kind != FileError::Kind::kNoLinks) {
      if (error) *error = failure;
      return false;
    }
  }
  return CopyUnderFreeName(fs, path, expected, keep, error);
}

void ForgetOriginal(FileSystem& fs, const KeepOriginal& keep) {
  if (!keep.keptAs.empty()) fs.RemoveIfSame(keep.keptAs, keep.identity);
}

}  // namespace zarvel
