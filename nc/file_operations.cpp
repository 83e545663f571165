#include "file_operations.h"

#include <vector>

namespace zarvel {
namespace {

// Whole blocks of 2 MiB at offsets that are multiples of 2 MiB: the system
// can then keep the working copy in huge pages, which makes mapping and
// marking it many times cheaper than in 4 KiB pages.
constexpr std::size_t kCopyBlock = 2 << 20;

}  // namespace

bool CopyFileContents(FileSystem& fs, const std::string& source, const std::string& target,
                      FileError* error) {
  // Both files are open before the first block moves, as the working copy
  // has always been made.
  auto in = fs.OpenForReading(source, error);
  if (!in) return false;
  auto out = fs.CreateForWriting(target, error);
  if (!out) return false;
  std::vector<unsigned char> block(kCopyBlock);
  bool copied = true;
  for (;;) {
    std::size_t got = 0;
    copied = in->Read(block.data(), block.size(), &got, error) &&
             (got == 0 || out->Write(block.data(), got, error));
    if (!copied || got == 0) break;
  }
  if (copied && out->Commit(error)) return true;
  // A part of the program must never pass for its working copy: a later
  // convert would write that part over the whole program.
  out.reset();
  fs.Remove(target);
  return false;
}

bool WriteFileAtomically(FileSystem& fs, const std::string& path, const FileProducer& produce,
                         FileError* error) {
  std::string partName;
  auto out = fs.CreateBeside(path, &partName, error);
  if (!out) return false;
  bool written = produce(*out, error) && out->Commit(error);
  out.reset();
  if (written && fs.Replace(path, partName, error)) return true;
  fs.Remove(partName);
  // The user knows the program, not the name of the part written beside it.
  if (error) error->path = path;
  return false;
}

}  // namespace zarvel
