/*
 * Writes the program out while it streams past: a lift outside the tool-parameter run becomes one
 * apostrophe, the run is left out and the other bytes go through ForEachKeptRun. Reports of lifts
 * and the run come in first; Advance then writes up to where the scanner has decided, and a last
 * Flush empties the buffer. m_done is the input position dealt with so far, m_written plus the
 * size of m_out the output position.
 */
#include "stream_compactor.h"

#include "compaction.h"

namespace zarvel {

StreamCompactor::StreamCompactor(const WriteFn& write, const TruncateFn& truncate,
                                 std::size_t holdLimit)
    : m_write(write), m_truncate(truncate), m_holdLimit(holdLimit) {
  m_out.reserve(kStreamBlock);
}

void StreamCompactor::OnToolRun(StreamPos begin, StreamPos end) {
  if (m_openRunOutput == kNoPos) {
    m_runBegin = begin;
    m_runEnd = end;
    return;
  }
  // Part of the run went out already: cut it off again.
  if (m_openRunOutput >= m_written) {
    // With the run's output starting at 1000, m_written 900 and 300 bytes buffered, the buffer
    // shrinks to 100; with m_written 1200, the output is truncated to 1000 instead.
    m_out.resize(static_cast<std::size_t>(m_openRunOutput - m_written));
  } else {
    m_out.clear();
    m_failed = m_failed || !m_truncate(m_openRunOutput);
    m_written = m_openRunOutput;
  }
  m_openRunOutput = kNoPos;
  m_done = end;
  while (!m_lifts.empty() && m_lifts.front() < end) m_lifts.pop_front();
}

bool StreamCompactor::Advance(const NcScanner& scanner, const unsigned char* block,
                              std::size_t size, StreamPos offset) {
  m_bytes.SetBlock(block, size, offset);
  WriteTo(scanner, scanner.Decided());
  // An open run held too long: its bytes go out as if it were none.
  const StreamPos openRun = scanner.OpenRunBegin();
  // Only once everything before the run is out, and only with a way to truncate, as OnToolRun must
  // be able to take these bytes back.
  const bool holdingTooMuch = openRun != kNoPos && m_done == openRun && m_truncate &&
                              scanner.Scanned() - m_done > m_holdLimit;
  if (holdingTooMuch) m_openRunOutput = m_written + m_out.size();
  if (openRun != kNoPos && m_openRunOutput != kNoPos) {
    WriteTo(scanner, scanner.DecidedBeforeOpenRunEnd());
  }
  // The caller may reuse the block's memory, so bytes not yet dealt with are held for the next
  // call.
  m_bytes.KeepFrom(m_done);
  return !m_failed;
}

// A lift or the run can reach past `decided`; their bytes are all read, so
// the next block starts after them.
void StreamCompactor::WriteTo(const NcScanner& scanner, StreamPos decided) {
  while (!m_failed && m_done < decided) {
    const StreamPos lift = m_lifts.empty() ? kNoPos : m_lifts.front();
    const bool runFirst = m_runBegin != kNoPos && m_runBegin <= lift;
    const StreamPos next = runFirst ? m_runBegin : lift;
    if (next >= decided) {
      m_failed = !Keep(m_done, decided);
      m_done = decided;
    } else if (!Keep(m_done, next)) {
      m_failed = true;
    } else if (runFirst) {  // lifts inside the run go with it
      m_done = m_runEnd;
      m_runBegin = kNoPos;
      while (!m_lifts.empty() && m_lifts.front() < m_runEnd) m_lifts.pop_front();
    } else {
      static const unsigned char kApostrophe = '\'';
      m_failed = !Put(&kApostrophe, 1);
      // With a lift of 10 bytes at 40 and 100 decided, 0 to 40 is kept, then comes the apostrophe,
      // and copying goes on from 50.
      m_done = lift + scanner.LiftLength();
      m_lifts.pop_front();
    }
  }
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
  // The buffer is empty here, as anything in it would have forced the flush above, so writing
  // directly keeps the output in order.
  if (size >= m_out.capacity()) {
    m_written += size;
    return m_write(data, size);
  }
  m_out.insert(m_out.end(), data, data + size);
  return true;
}

bool StreamCompactor::Flush() {
  if (m_failed) return false;
  const bool ok = m_out.empty() || m_write(m_out.data(), m_out.size());
  m_written += m_out.size();
  m_out.clear();
  return ok;
}

}  // namespace zarvel
