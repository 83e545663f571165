#include "keep_original.h"

#include <algorithm>
#include <functional>
#include <vector>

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

// Reads up to `size` bytes, as many as there are.
bool ReadUpTo(InputFile& in, unsigned char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  while (*got < size) {
    std::size_t n = 0;
    if (!in.Read(buffer + *got, size - *got, &n, nullptr)) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

// Whether the file `name` holds, byte for byte, what the complete copy
// `copy` holds.
bool HoldsTheSame(FileSystem& fs, const std::string& name, const FreshCopy& copy) {
  FileIdentity there;
  if (!fs.Identify(name, &there, nullptr) || there.size != copy.identity.size) return false;
  auto theirs = fs.OpenForReading(name, nullptr);
  auto ours = fs.OpenForReading(copy.name, nullptr);
  if (!theirs || !ours) return false;
  std::vector<unsigned char> a(1 << 20);
  std::vector<unsigned char> b(1 << 20);
  std::uint64_t compared = 0;
  for (;;) {
    std::size_t n = 0;
    std::size_t m = 0;
    if (!ReadUpTo(*theirs, a.data(), a.size(), &n) || !ReadUpTo(*ours, b.data(), b.size(), &m) ||
        n != m || !std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin())) {
      return false;
    }
    if (n == 0) break;
    compared += n;
  }
  return ReadAsOneVersion(*theirs, name, there, compared, nullptr);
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
    if (fs.MoveToFreeName(copy.name, name, e)) return true;
    keep->found = e->code == FileError::Code::kTaken && HoldsTheSame(fs, name, copy);
    return keep->found;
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
  if (!kept || keep->found) fs.Remove(copy.name);
  if (!kept) {
    if (error) *error = failure;
    return false;
  }
  // The rename changed the copy's change time.
  if (!fs.Identify(keep->keptAs, &keep->identity, error)) {
    if (!keep->found) fs.Remove(keep->keptAs);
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
  if (!keep.keptAs.empty() && !keep.found) fs.RemoveIfSame(keep.keptAs, keep.identity);
}

}  // namespace zarvel
