#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_position.h"
#include "file_operations.h"
#include "file_system.h"
#include "lift_form.h"
#include "stream_finder.h"
#include "write_compacted.h"

namespace zarvel {

// Receives the size notice of Open: the limit, in whole mebibytes, that the
// file's size broke (or an empty file met). The engine shows nothing
// itself; a front end decides how the notice appears and what it says.
using SizeNoticeFn = std::function<void(std::uint32_t limitMb)>;

// The working copy of an NC program, mapped read-write as a whole, with the
// one search pattern that searching and marking use.
class CMappedFile {
 public:
  // The one limit of every search (StreamFinder's).
  static constexpr std::size_t kMaxPattern = StreamFinder::kMaxPattern;

  // The file is opened and mapped through `fs`, the machine's own when none
  // is given.
  explicit CMappedFile(SizeNoticeFn sizeNotice = {}, FileSystem* fs = nullptr);
  ~CMappedFile();
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  void SetFileName(std::string_view path);
  // A pattern longer than kMaxPattern bytes is refused: it is kept as the
  // current pattern but never found.
  void SetPattern(std::string_view pattern);
  bool Open();
  BytePos Find(BytePos start) const;
  void Close();

  // How the lifts that marking removes are written by SaveCompacted; the
  // marks are the same in every form.
  void SetLiftForm(LiftForm form) { m_form = form; }

  // Marks every occurrence of the current pattern: an apostrophe on its
  // first byte, the mark byte 0xFF on the rest.
  void MarkLifts();
  // The same but for the occurrences named in `kept`, by their 0-based
  // ordinal in ascending order: those stay as they are. Where each kept
  // one, and each marked one named in `noted` (ascending), stands in what
  // SaveCompacted writes is noted (its `shifts`).
  void MarkLiftsExcept(const std::vector<std::uint32_t>& kept,
                       const std::vector<std::uint32_t>& noted = {});
  // The marks of a tool-parameter run [begin, end), which took `lineEnds`
  // line ends with it (those of no marked lift).
  void NoteRunMarked(BytePos begin, BytePos end, std::uint32_t lineEnds);

  // Writes the mapped data without its mark bytes, each lift that marking
  // removed in the lift form, over `path`, atomically,
  // provided `path` is still the version `expected` once the data is
  // written and `lastCheck` (when given) agrees. The data is read through
  // the file: should another program write to it or cut it from the moment
  // it was opened until it is read, nothing is written and the error names
  // this file (kChangedWhileRead or kCut).
  bool SaveCompacted(FileSystem& fs, const std::string& path, const FileIdentity& expected,
                     const LastCheck& lastCheck, FileError* error, KeepOriginal* keep = nullptr,
                     std::vector<LiftShift>* shifts = nullptr) const;

  // Why the last Open failed, where the system said (a refused size, which
  // the size notice reports, leaves it empty).
  const FileError& OpenError() const { return m_openError; }

  bool IsOpen() const { return m_pView != nullptr; }
  std::uint32_t Length() const { return m_nLength; }
  const unsigned char* Data() const { return m_pView; }
  unsigned char* MutableData() { return m_pView; }
  const std::string& Pattern() const { return m_strPattern; }

 private:
  bool PatternUsable() const;
  void RefuseSize(std::uint32_t limit);

  LocalFileSystem m_localFs;
  FileSystem& m_fs;
  std::unique_ptr<MappableFile> m_pFile;  // the open file with its mapping
  unsigned char* m_pView = nullptr;
  std::string m_strFileName;
  std::string m_strPattern;
  std::array<unsigned char, kMaxPattern> m_abPattern{};
  std::uint32_t m_nLength = 0;
  LiftForm m_form = LiftForm::kApostrophe;
  std::vector<BytePos> m_removedLifts;  // where marking put a lift, for a form of its own
  std::vector<NotedLift> m_notedLifts;  // the lifts whose place in the output is wanted
  SizeNoticeFn m_sizeNotice;
  FileError m_openError;
};

}  // namespace zarvel
