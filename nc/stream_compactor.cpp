#include "stream_compactor.h"

#include "compaction.h"

namespace zarvel {

StreamCompactor::StreamCompactor(const WriteFn& write) : m_write(write) {
  m_out.reserve(kStreamBlock);
}

void StreamCompactor::OnToolRun(StreamPos begin, StreamPos end) {
  m_runBegin = begin;
  m_runEnd = end;
}

// A lift or the run can reach past `decided`; their bytes are all read, so
// the next block starts after them.
bool StreamCompactor::Advance(const NcScanner& scanner, const unsigned char* block,
                              std::size_t size, StreamPos offset) {
  m_bytes.SetBlock(block, size, offset);
  const StreamPos decided = scanner.Decided();
  while (m_done < decided) {
    const StreamPos lift = m_lifts.empty() ? kNoPos : m_lifts.front();
    const bool runFirst = m_runBegin != kNoPos && m_runBegin <= lift;
    const StreamPos next = runFirst ? m_runBegin : lift;
    if (next >= decided) {
      if (!Keep(m_done, decided)) return false;
      m_done = decided;
      break;
    }
    if (!Keep(m_done, next)) return false;
    if (runFirst) {  // lifts inside the run go with it
      m_done = m_runEnd;
      m_runBegin = kNoPos;
      while (!m_lifts.empty() && m_lifts.front() < m_runEnd) m_lifts.pop_front();
    } else {
      static const unsigned char kApostrophe = '\'';
      if (!Put(&kApostrophe, 1)) return false;
      m_done = lift + scanner.LiftLength();
      m_lifts.pop_front();
    }
  }
  m_bytes.KeepFrom(m_done);
  return true;
}

bool StreamCompactor::Keep(StreamPos from, StreamPos to) {
  bool ok = true;
  m_bytes.ForEachPiece(from, to, [this, &ok](const unsigned char* bytes, std::size_t count) {
    ok = ok && ForEachKeptRun(bytes, count, [this](const unsigned char* begin,
                                                   const unsigned char* end) {
           return Put(begin, static_cast<std::size_t>(end - begin));
         });
  });
  return ok;
}

bool StreamCompactor::Put(const unsigned char* data, std::size_t size) {
  if (m_out.size() + size > m_out.capacity() && !Flush()) return false;
  if (size >= m_out.capacity()) {
    m_written += size;
    return m_write(data, size);
  }
  m_out.insert(m_out.end(), data, data + size);
  return true;
}

bool StreamCompactor::Flush() {
  const bool ok = m_out.empty() || m_write(m_out.data(), m_out.size());
  m_written += m_out.size();
  m_out.clear();
  return ok;
}

}  // namespace zarvel
