/*
 * Maps a working copy read-write, marks pattern matches in place and saves the unmarked rest over
 * another path. After Open succeeds, marking fills the position lists that NoteRunMarked corrects
 * and SaveCompacted hands to the writer. The lift form has to be set before marking, which records
 * removed lifts only for a form other than the apostrophe. Close drops the lists with the view,
 * while name, pattern and form stay for another Open.
 */
#include "mapped_file.h"

#include <cerrno>
#include <cstring>

#include "byte_search.h"
#include "compaction.h"
#include "file_operations.h"
#include "write_compacted.h"

namespace zarvel {

CMappedFile::CMappedFile(SizeNoticeFn sizeNotice, FileSystem* fs)
    : m_fs(fs ? *fs : m_localFs), m_sizeNotice(std::move(sizeNotice)) {}

CMappedFile::~CMappedFile() {
  Close();
}

void CMappedFile::SetFileName(std::string_view path) {
  m_strFileName = path;
}

// An unusable pattern leaves the old bytes in m_abPattern; the PatternUsable test in Find keeps
// them from being searched for.
void CMappedFile::SetPattern(std::string_view pattern) {
  m_strPattern = pattern;
  if (PatternUsable()) std::memcpy(m_abPattern.data(), pattern.data(), pattern.size());
}

bool CMappedFile::PatternUsable() const {
  return !m_strPattern.empty() && m_strPattern.size() <= kMaxPattern;
}

bool CMappedFile::Open() {
  m_openError = FileError{};
  if (m_strFileName.empty() || IsOpen()) return false;
  m_pFile = m_fs.OpenForMapping(m_strFileName, &m_openError);
  if (!m_pFile) return false;
  std::uint64_t size = 0;
  const bool sized = m_pFile->Size(&size, &m_openError);
  // With a granularity of 65536 the limit is 196608000 bytes, and RefuseSize reports 187 after its
  // shift. Being below the limit, an accepted size fits the 32-bit casts further down.
  const std::uint32_t limit = 3000u * m_pFile->Granularity();
  if (!sized || size == 0 || size >= limit) {
    if (sized) RefuseSize(limit);
    Close();
    return false;
  }
  m_pView = m_pFile->Map(static_cast<std::uint32_t>(size), &m_openError);
  if (!m_pView) {
    Close();
    return false;
  }
  m_nLength = static_cast<std::uint32_t>(size);
  return true;
}

void CMappedFile::RefuseSize(std::uint32_t limit) {
  if (m_sizeNotice) m_sizeNotice(limit >> 20);
}

BytePos CMappedFile::Find(BytePos start) const {
  if (!PatternUsable() || !IsOpen() || start >= m_nLength) return kNotFound;
  const unsigned char* match =
      FindBytes(m_pView + start, m_pView + m_nLength, m_abPattern.data(), m_strPattern.size());
  return match ? static_cast<BytePos>(match - m_pView) : kNotFound;
}

// Leaves m_openError alone, since Open calls this on failure paths after the error was filled in.
void CMappedFile::Close() {
  m_removedLifts.clear();
  m_notedLifts.clear();
  m_pView = nullptr;
  m_pFile.reset();  // unmaps the view and closes the file
  m_nLength = 0;
}

// Each search resumes one byte after the last match, in the data as marked
// so far.
void CMappedFile::MarkLifts() {
  MarkLiftsExcept({});
}

void CMappedFile::MarkLiftsExcept(const std::vector<std::uint32_t>& kept,
                                  const std::vector<std::uint32_t>& noted) {
  m_removedLifts.clear();
  m_notedLifts.clear();
  if (!IsOpen()) return;
  const std::size_t n = m_strPattern.size();
  const bool formed = m_form != LiftForm::kApostrophe;
  StreamFinder finder(m_strPattern, 0);
  std::uint32_t ordinal = 0;
  std::uint32_t marked = 0;  // each took the one LF a lift holds
  std::size_t nextKept = 0;
  std::size_t nextNoted = 0;
  finder.Feed(m_pView, m_nLength, 0, [&](StreamPos p) {
    const std::uint32_t lift = ordinal++;
    while (nextKept < kept.size() && kept[nextKept] < lift) ++nextKept;
    while (nextNoted < noted.size() && noted[nextNoted] < lift) ++nextNoted;
    const BytePos pos = static_cast<BytePos>(p);
    // Kept is tested first, so an ordinal in both lists stays unmarked. With kept {1} and noted
    // {2} among three lifts, lift 1 is noted with the counts 1 and 1, lift 2 with 1 and 2.
    if (nextKept < kept.size() && kept[nextKept] == lift) {
      m_notedLifts.push_back({pos, true, {lift, marked, marked}});
      return true;
    }
    if (nextNoted < noted.size() && noted[nextNoted] == lift) {
      m_notedLifts.push_back({pos, false, {lift, marked, marked + 1}});
    }
    ++marked;
    m_pView[p] = '\'';
    std::memset(m_pView + p + 1, kMarkByte, n - 1);
    if (formed) m_removedLifts.push_back(static_cast<BytePos>(p));
    return true;
  });
}

// A lift the run took is in the output no more.
void CMappedFile::NoteRunMarked(BytePos begin, BytePos end, std::uint32_t lineEnds) {
  std::vector<NotedLift> noted;
  // For a run [100, 140) with 2 line ends, a noted lift at 90 keeps its counts, one at 120 is
  // dropped and one at 140 gains 2 in both. m_removedLifts is not trimmed; FormedCompaction
  // notices the overwritten apostrophe instead.
  for (NotedLift lift : m_notedLifts) {
    if (lift.pos >= begin && lift.pos < end) continue;
    if (lift.pos >= end) {
      lift.shift.before += lineEnds;
      lift.shift.after += lineEnds;
    }
    noted.push_back(lift);
  }
  m_notedLifts = std::move(noted);
}

bool CMappedFile::SaveCompacted(FileSystem& fs, const std::string& path,
                                const FileIdentity& expected, const LastCheck& lastCheck,
                                FileError* error, KeepOriginal* keep,
                                std::vector<LiftShift>* shifts) const {
  if (!IsOpen()) return FailWith(error, m_strFileName, FileError::Code::kSystem, EBADF);
  MappableFile& file = *m_pFile;
  std::vector<NotedLift> noted = m_notedLifts;
  const bool saved = WriteFileAtomically(
      fs, path, expected,
      [&](OutputFile& out, FileError* err) {
        // WriteCompactedFrom adjusts the shifts in place, so a second try that started from the
        // first one's result would count the form's line ends twice.
        noted = m_notedLifts;  // as marking left them, for each try
        return WriteCompactedFrom(file, m_nLength, m_strFileName, out, err, m_form, m_removedLifts,
                                  &noted);
      },
      lastCheck, error, keep);
  // A failed save still empties the list, so no shifts of an earlier one remain in it.
  if (shifts) {
    shifts->clear();
    if (saved) {
      for (const NotedLift& lift : noted) shifts->push_back(lift.shift);
    }
  }
  return saved;
}

}  // namespace zarvel
