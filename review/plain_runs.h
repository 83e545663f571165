#pragma once

// The runs of plain lines (plain_lines.h) of a program, found a slice at a
// time ahead of the lift check, on the thread that scans: the check then
// passes a run, or what is left of one, without reading its bytes again.
// Lines are counted by LF from 1, as the check counts them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "stream_finder.h"

namespace zarvel {

// Plain lines [begin, end), each ending in its LF. Positions are of the
// program; kNoPos where the run has no such word.
struct PlainRun {
  StreamPos begin = 0;
  StreamPos end = 0;
  StreamPos lastZ = kNoPos;       // the letter of its last Z word
  StreamPos lastG = kNoPos;       // the letter of its last G word
  StreamPos lastLetter = kNoPos;  // the letter of its last word
  std::uint32_t endLine = 0;      // the number of the line that starts at `end`
};

class PlainRunFinder {
 public:
  // The runs of the slice [data, data + size) at `offset` (slices in order,
  // without gaps) whose lines all end in it, none of them holding the start
  // of a lift in `lifts` (ascending, those the scanner reported up to now).
  std::vector<PlainRun> Find(const unsigned char* data, std::size_t size, StreamPos offset,
                             const std::vector<StreamPos>& lifts);

 private:
  std::uint32_t m_line = 1;   // of the line that starts at m_lineStart
  bool m_atLineStart = true;  // the last slice ended with an LF (or none came yet)
};

// The runs found and not yet passed, for the check.
class PlainRunQueue {
 public:
  void Add(std::vector<PlainRun>&& runs);
  // The run that holds the line starting at `pos` and ends at or before
  // `limit`; null when there is none.
  const PlainRun* At(StreamPos pos, StreamPos limit);

 private:
  std::deque<PlainRun> m_runs;
};

}  // namespace zarvel
