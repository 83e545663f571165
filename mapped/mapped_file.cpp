#include "mapped_file.h"

#include <cstring>

#include "byte_search.h"
#include "compaction.h"
#include "file_operations.h"
#include "stream_finder.h"
#include "write_compacted.h"

namespace zarvel {

CMappedFile::CMappedFile(SizeNoticeFn sizeNotice)
    : m_hFile(native::InvalidHandle()),
      m_hMapping(native::InvalidHandle()),
      m_sizeNotice(std::move(sizeNotice)) {}

CMappedFile::~CMappedFile() {
  Close();
}

void CMappedFile::SetFileName(std::string_view path) {
  m_strFileName = path;
}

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
  if (!native::OpenExclusive(m_strFileName, &m_hFile)) return FailOpen();
  // A mapping object that could not be made is only acted on after the size
  // test, so that an empty file is reported by its size.
  int mappingError = 0;
  if (!native::CreateMapping(m_hFile, &m_hMapping)) {
    mappingError = native::LastError();
    m_hMapping = native::InvalidHandle();
  }

  std::uint64_t size = 0;
  bool sized = native::FileSize(m_hFile, &size);
  const std::uint32_t limit = 3000u * native::AllocationGranularity();
  if (!sized || size == 0 || size >= limit) {
    if (sized) RefuseSize(limit);
    Close();
    return false;
  }
  m_nLength = static_cast<std::uint32_t>(size);
  if (m_hMapping == native::InvalidHandle()) {
    FailWith(&m_openError, m_strFileName, FileError::Code::kSystem, mappingError);
    Close();
    return false;
  }
  m_pView = native::MapView(m_hFile, m_hMapping, m_nLength);
  if (!m_pView) {
    FailOpen();
    Close();
    return false;
  }
  return true;
}

bool CMappedFile::FailOpen() {
  const int code = native::LastError();
  const auto what = native::MeansInUse(code) ? FileError::Code::kInUse : FileError::Code::kSystem;
  return FailWith(&m_openError, m_strFileName, what, code);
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

void CMappedFile::Close() {
  if (m_pView) {
    native::UnmapView(m_pView, m_nLength);
    m_pView = nullptr;
  }
  if (m_hMapping != native::InvalidHandle()) {
    native::CloseMapping(m_hMapping);
    m_hMapping = native::InvalidHandle();
  }
  if (m_hFile != native::InvalidHandle()) {
    native::CloseFile(m_hFile);
    m_hFile = native::InvalidHandle();
  }
  m_nLength = 0;
}

// Each search resumes one byte after the last match, in the data as marked
// so far.
void CMappedFile::MarkLifts() {
  MarkLiftsExcept({});
}

void CMappedFile::MarkLiftsExcept(const std::vector<std::uint32_t>& kept) {
  if (!IsOpen()) return;
  const std::size_t n = m_strPattern.size();
  StreamFinder finder(m_strPattern, 0);
  std::uint32_t ordinal = 0;
  std::size_t nextKept = 0;
  finder.Feed(m_pView, m_nLength, 0, [&](StreamPos p) {
    const std::uint32_t lift = ordinal++;
    while (nextKept < kept.size() && kept[nextKept] < lift) ++nextKept;
    if (nextKept < kept.size() && kept[nextKept] == lift) return true;
    m_pView[p] = '\'';
    std::memset(m_pView + p + 1, kMarkByte, n - 1);
    return true;
  });
}

bool CMappedFile::SaveCompacted(FileSystem& fs, const std::string& path,
                                const FileIdentity& expected, const LastCheck& lastCheck,
                                FileError* error, KeepOriginal* keep) const {
  const unsigned char* data = m_pView;
  const std::size_t size = m_nLength;
  return WriteFileAtomically(
      fs, path, expected,
      [&](OutputFile& out, FileError* err) { return WriteCompacted(data, size, out, err); },
      lastCheck, error, keep);
}

bool CMappedFile::SaveCompacted(FileSystem& fs, const std::string& path, FileError* error) const {
  FileIdentity current;
  return fs.Identify(path, &current, error) && SaveCompacted(fs, path, current, {}, error);
}

}  // namespace zarvel
