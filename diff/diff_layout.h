#pragma once

// Where a conversion changes a program, in lines (a line ends at LF; a CR is
// part of it), found while the program streams past: the changes one at a
// time, and the hunks of a unified diff over them. Numbers only: no bytes of
// the program are held, however large a change or a hunk.

#include <cstdint>
#include <string_view>

#include "edit_walker.h"

namespace zarvel {

// Lines [oldFirst, oldEnd) of the program become lines [newFirst, newEnd)
// of the result (1-based). Every line of the change has a byte left out or
// put in, or follows a line whose LF was left out.
struct DiffChange {
  std::uint64_t oldFirst = 0;
  std::uint64_t oldEnd = 0;
  std::uint64_t newFirst = 0;
  std::uint64_t newEnd = 0;
};

// The changes of one program, in order.
class ChangeFinder {
 public:
  explicit ChangeFinder(EditWalker& walker) : m_walker(walker) {}

  // The next change; false when there is none (or a read failed).
  bool Next(DiffChange* change);
  // The lines of the program, once Next returned false.
  std::uint64_t OldLines() const { return m_oldLine + (m_oldPartial ? 1 : 0); }

 private:
  void TakeInsert(std::string_view insert);
  void TakeRemoved(const EditPiece& piece);
  void TakeKept(const EditPiece& piece);
  bool EndLine(bool lineFeedKept, DiffChange* change);
  bool Close(std::uint64_t oldEnd, std::uint64_t newEnd, DiffChange* change);

  EditWalker& m_walker;
  EditPiece m_piece;            // what is left of the piece being walked
  std::uint64_t m_oldLine = 0;  // complete lines of the program so far
  std::uint64_t m_newLine = 0;  // complete lines of the result so far
  bool m_oldPartial = false;    // the current line has bytes
  bool m_newPartial = false;
  bool m_touched = false;  // the current line belongs to a change
  bool m_open = false;     // a change holds the lines from m_change.oldFirst on
  bool m_ended = false;
  DiffChange m_change;
};

// A unified diff's hunk: lines [oldFirst, oldFirst + oldCount) of the
// program against [newFirst, newFirst + newCount) of the result, changes
// with up to `kContext` lines around them; changes whose context would
// touch share a hunk.
struct DiffHunk {
  std::uint64_t oldFirst = 0;
  std::uint64_t oldCount = 0;
  std::uint64_t newFirst = 0;
  std::uint64_t newCount = 0;
};

inline constexpr std::uint64_t kDiffContext = 3;

class HunkLayout {
 public:
  explicit HunkLayout(EditWalker& walker) : m_changes(walker) {}

  // The next hunk; false when there is none (or a read failed).
  bool Next(DiffHunk* hunk);

 private:
  ChangeFinder m_changes;
  DiffChange m_next;
  bool m_haveNext = false;
};

}  // namespace zarvel
