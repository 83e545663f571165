#include "keep_original.h"

#include <functional>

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

// Gives something the first free name through `take`, which fails with
// kExists for a name that is taken; that name goes to *taken.
bool TakeFreeName(const std::string& path, const std::string& suffix,
                  const std::function<bool(const std::string& name, FileError* error)>& take,
                  std::string* taken, FileError* error) {
  for (unsigned number = 0; number < kMostNumbered; ++number) {
    const std::string name = CandidateName(path, suffix, number);
    FileError failure;
    if (take(name, &failure)) {
      *taken = name;
      return true;
    }
    if (failure.code != FileError::Code::kTaken) {
      if (error) *error = failure;
      return false;
    }
  }
  if (error) {
    FailWith(error, CandidateName(path, suffix, kMostNumbered), FileError::Code::kAllNamesTaken);
  }
  return false;
}

// The program's own file under the first free name. kNoLinks in the error
// when the file system gives no file a second name.
bool LinkUnderFreeName(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                       KeepOriginal* keep, FileError* error) {
  const auto addName = [&](const std::string& name, FileError* e) {
    return fs.AddName(path, expected, name, e);
  };
  if (!TakeFreeName(path, keep->suffix, addName, &keep->keptAs, error)) return false;
  FileIdentity now;
  if (!fs.Identify(keep->keptAs, &now, error) || !now.SameBytes(expected)) {
    fs.Remove(keep->keptAs);
    keep->keptAs.clear();
    return FailChanged(error, path);
  }
  keep->identity = keep->program = now;
  keep->program.links = expected.links;  // the names it had when it was read
  return true;
}

// Where the file system can neither give a file a second name nor rename
// one without replacing: the complete copy `copy` written again at the
// first free name, which is made only where no file is, with what the
// program `path` is.
bool RewriteUnderFreeName(FileSystem& fs, const std::string& path, const FreshCopy& copy,
                          KeepOriginal* keep, FileError* error) {
  const auto create = [&](const std::string& name, FileError* e) {
    auto out = fs.CreateAt(name, e);
    if (!out) return false;
    auto in = fs.OpenForReading(copy.name, e);
    std::uint64_t copied = 0;
    const bool made = in && CopyContents(*in, *out, &copied, e) &&
                      ReadAsOneVersion(*in, copy.name, copy.identity, copied, e) &&
                      out->Commit(nullptr, e);
    out.reset();
    in.reset();
    if (made && fs.TakeMetadata(path, name, e)) return true;
    fs.Remove(name);
    if (e && e->path == copy.name) e->path = name;
    return false;
  };
  return TakeFreeName(path, keep->suffix, create, &keep->keptAs, error);
}

// A flushed copy of the version `expected`, renamed to the first free name.
bool CopyUnderFreeName(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                       KeepOriginal* keep, FileError* error) {
  // Made under the program's own fresh name, which a later run sweeps up
  // should this one be killed midway.
  FreshCopy copy;
  const std::string first = CandidateName(path, keep->suffix, 0);
  if (!CopyToFresh(fs, path, path, first, Durability::kDurable, &copy, error)) return false;
  // A copy is what the program is, as the rewritten program will be, so
  // that putting it back restores the owner, the mode and the ACLs too.
  if (!fs.TakeMetadata(path, copy.name, error) || !fs.Identify(copy.name, &copy.identity, error)) {
    if (error) error->path = first;
    fs.Remove(copy.name);
    return false;
  }
  const auto moveTo = [&](const std::string& name, FileError* e) {
    return fs.MoveToFreeName(copy.name, name, e);
  };
  FileError failure;
  bool kept = copy.sourceVersion == expected
                  ? TakeFreeName(path, keep->suffix, moveTo, &keep->keptAs, &failure)
                  : FailChanged(&failure, path);
  if (!kept && failure.code == FileError::Code::kNoLinks) {
    failure = FileError{};
    kept = RewriteUnderFreeName(fs, path, copy, keep, &failure);
    fs.Remove(copy.name);
  }
  if (!kept) {
    if (error) *error = failure;
    fs.Remove(copy.name);
    return false;
  }
  // The rename changed the copy's change time.
  if (!fs.Identify(keep->keptAs, &keep->identity, error)) {
    fs.Remove(keep->keptAs);
    keep->keptAs.clear();
    return false;
  }
  return true;
}

}  // namespace

bool KeepOriginalOf(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                    KeepOriginal* keep, FileError* error) {
  keep->program = expected;
  // A program with other names is rewritten in its own file, which a second
  // name would follow: it is copied instead.
  if (expected.links <= 1) {
    FileError failure;
    if (LinkUnderFreeName(fs, path, expected, keep, &failure)) return true;
    if (failure.code != FileError::Code::kNoLinks) {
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
