#include "file_operations.h"

#include <vector>

namespace zarvel {
namespace {

// Whole blocks of 2 MiB at offsets that are multiples of 2 MiB: the system
// can then keep the working copy in huge pages, which makes mapping and
// marking it many times cheaper than in 4 KiB pages.
constexpr std::size_t kCopyBlock = 2 << 20;

// The output of a program with several names is copied back into it, and
// kept should that fail midway; its name is then not one that a later run
// removes as a leftover.
constexpr char kKeptResultSuffix[] = ".converted";

// After a failed replace: the kept original goes again while the program is
// still what it was, and so does a second name of the program's own file
// (another program changed it in place: that name holds no original). Should
// the failure have left the program cut, the original is kept and named in
// the error.
void KeepOnlyIfNeeded(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                      KeepOriginal& keep, FileError* error) {
  FileIdentity now;
  FileIdentity kept;
  const bool named = fs.Identify(path, &now, nullptr);
  if (named && now == expected) {
    ForgetOriginal(fs, keep);
  } else if (named && fs.Identify(keep.keptAs, &kept, nullptr) && IsSameFile(kept, now)) {
    fs.Remove(keep.keptAs);
  } else {
    KeptAs(error, FileError::Kept::kOriginal, keep.keptAs);
    return;
  }
  keep.keptAs.clear();
}

}  // namespace

bool CopyContents(InputFile& in, OutputFile& out, std::uint64_t* copied, FileError* error) {
  std::vector<unsigned char> block(kCopyBlock);
  for (;;) {
    std::size_t got = 0;
    if (!in.Read(block.data(), block.size(), &got, error)) return false;
    if (got == 0) return true;
    if (!out.Write(block.data(), got, error)) return false;
    *copied += got;
  }
}

bool CopyToFresh(FileSystem& fs, const std::string& source, const std::string& base,
                 const std::string& shownName, Durability durability, FreshCopy* copy,
                 FileError* error) {
  auto in = fs.OpenForReading(source, error);
  if (!in || !in->Identify(&copy->sourceVersion, error)) return false;
  auto out = fs.CreateFresh(base, durability, &copy->name, error);
  if (!out) {
    if (error) error->path = shownName;
    return false;
  }
  std::uint64_t copied = 0;
  const bool done = CopyContents(*in, *out, &copied, error) &&
                    ReadAsOneVersion(*in, source, copy->sourceVersion, copied, error,
                                     FileError::Code::kChangedWhileRead) &&
                    out->Commit(&copy->identity, error);
  if (done) return true;
  if (error && error->path == copy->name) error->path = shownName;
  out.reset();
  fs.Remove(copy->name);
  return false;
}

bool ReadAsOneVersion(InputFile& in, const std::string& path, const FileIdentity& version,
                      std::uint64_t bytesRead, FileError* error, FileError::Code code) {
  FileIdentity after;
  if (!in.Identify(&after, error)) return false;
  if (after != version || bytesRead != version.size) return FailChanged(error, path, code);
  return true;
}

bool WriteFileAtomically(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                         const FileProducer& produce, const LastCheck& lastCheck, FileError* error,
                         KeepOriginal* keep) {
  const std::string base = expected.links > 1 ? path + kKeptResultSuffix : path;
  std::string name;
  auto out = fs.CreateFresh(base, Durability::kDurable, &name, error);
  if (!out) {
    if (error) error->path = path;
    return false;
  }
  const bool written =
      produce(*out, error) && out->Commit(nullptr, error) && (!lastCheck || lastCheck(error));
  out.reset();
  const bool kept =
      written && (!keep || keep->suffix.empty() || KeepOriginalOf(fs, path, expected, keep, error));
  if (!kept) fs.Remove(name);
  // A second name given as the backup changed the program's change time.
  const FileIdentity version = keep && !keep->keptAs.empty() ? keep->program : expected;
  if (kept && fs.Replace(path, name, version, error)) return true;
  if (keep && !keep->keptAs.empty()) KeepOnlyIfNeeded(fs, path, version, *keep, error);
  // The user knows the program, not the name of the file written beside it.
  if (error && error->path == name) error->path = path;
  return false;
}

std::string FreshNameOf(const std::string& base) {
  return base + kFreshSuffix + std::string(kFreshUniqueLength, 'X');
}

}  // namespace zarvel
