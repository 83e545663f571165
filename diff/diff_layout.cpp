#include "diff_layout.h"

#include <algorithm>
#include <cstring>

namespace zarvel {

bool ChangeFinder::Next(DiffChange* change) {
  while (!m_ended) {
    if (m_piece.size == 0 && !m_walker.Next(&m_piece)) {
      m_ended = true;
      // The last line, without LF, ends with the program.
      if (m_touched) {
        if (!m_open) m_change = {m_oldLine + 1, 0, m_newLine + 1, 0};
        m_open = true;
        return Close(OldLines() + 1, m_newLine + (m_newPartial ? 2 : 1), change);
      }
      return m_open && Close(m_oldLine + 1, m_newLine + 1, change);
    }
    if (!m_piece.insert.empty()) {
      TakeInsert(m_piece.insert);
      m_piece.insert = {};
    }
    if (m_piece.removed) {
      TakeRemoved(m_piece);
      m_piece.size = 0;
      continue;
    }
    const unsigned char* lineFeed =
        static_cast<const unsigned char*>(std::memchr(m_piece.bytes, '\n', m_piece.size));
    if (!lineFeed) {
      m_oldPartial = m_newPartial = true;
      m_piece.size = 0;
      continue;
    }
    const std::size_t through = static_cast<std::size_t>(lineFeed - m_piece.bytes) + 1;
    m_piece.bytes += through;
    m_piece.size -= through;
    if (EndLine(true, change)) return true;
  }
  return false;
}

// Every line a left-out byte is on belongs to a change. A left-out LF joins
// its line and the next into one line of the result, unless nothing of its
// line is left: the line is then gone, and the next one may stay as it is.
void ChangeFinder::TakeRemoved(const EditPiece& piece) {
  if (piece.size == 0) return;  // what a form puts in alone
  const unsigned char* at = piece.bytes;
  const unsigned char* end = piece.bytes + piece.size;
  for (;;) {
    const unsigned char* lineFeed = static_cast<const unsigned char*>(
        std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!lineFeed) break;
    m_touched = true;
    EndLine(false, nullptr);
    m_touched = m_newPartial;
    at = lineFeed + 1;
  }
  if (at != end) m_oldPartial = m_touched = true;
}

// Bytes the result has that the program has not: their line belongs to a
// change, which starts before the lines of the result they end.
void ChangeFinder::TakeInsert(std::string_view insert) {
  m_touched = true;
  const std::size_t lastLineFeed = insert.rfind('\n');
  if (lastLineFeed != std::string_view::npos) {
    if (!m_open) m_change = {m_oldLine + 1, 0, m_newLine + 1, 0};
    m_open = true;
    for (const char c : insert) m_newLine += c == '\n' ? 1 : 0;
  }
  m_newPartial = lastLineFeed == std::string_view::npos || lastLineFeed + 1 < insert.size();
}

// The current line ends, with its LF kept or left out. True when that
// closed a change, now in *change.
bool ChangeFinder::EndLine(bool lineFeedKept, DiffChange* change) {
  bool closed = false;
  if (m_touched) {
    if (!m_open) m_change = {m_oldLine + 1, 0, m_newLine + 1, 0};
    m_open = true;
  } else if (m_open) {
    closed = Close(m_oldLine + 1, m_newLine + 1, change);
  }
  ++m_oldLine;
  m_oldPartial = false;
  m_touched = false;
  if (lineFeedKept) {
    ++m_newLine;
    m_newPartial = false;
  }
  return closed;
}

bool ChangeFinder::Close(std::uint64_t oldEnd, std::uint64_t newEnd, DiffChange* change) {
  m_change.oldEnd = oldEnd;
  m_change.newEnd = newEnd;
  *change = m_change;
  m_open = false;
  return true;
}

bool HunkLayout::Next(DiffHunk* hunk) {
  DiffChange first;
  if (m_haveNext) {
    first = m_next;
    m_haveNext = false;
  } else if (!m_changes.Next(&first)) {
    return false;
  }
  const std::uint64_t before = std::min(kDiffContext, first.oldFirst - 1);
  DiffChange last = first;
  std::uint64_t after = kDiffContext;
  for (;;) {
    if (!m_changes.Next(&m_next)) {
      after = std::min(kDiffContext, m_changes.OldLines() + 1 - last.oldEnd);
      break;
    }
    if (m_next.oldFirst - last.oldEnd > 2 * kDiffContext) {
      m_haveNext = true;
      break;
    }
    last = m_next;
  }
  hunk->oldFirst = first.oldFirst - before;
  hunk->newFirst = first.newFirst - before;
  hunk->oldCount = last.oldEnd + after - hunk->oldFirst;
  hunk->newCount = last.newEnd + after - hunk->newFirst;
  return true;
}

}  // namespace zarvel
