#pragma once

// The runs of plain lines (plain_lines.h) of a program, found a slice at a
// time ahead of the lift check, on the thread that scans or on its helpers:
// the check then passes a run, or what is left of one, without reading its
// bytes again. Lines are counted by LF from 1, as the check counts them; a
// slice's runs are found with no knowledge of the slices before it but
// whether it starts a line, and numbered as they reach the check.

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

// The runs of one slice, 24 bytes each (their positions from the slice's
// start, their lines from its first), since they pass from one thread to
// another; and the LFs of the slice, runs or none.
class PlainRunBatch {
 public:
  explicit PlainRunBatch(StreamPos base = 0) : m_base(base) {}
  // A run whose `endLine` counts the slice's LFs before its end.
  void Add(const PlainRun& run);
  void SetLines(std::uint32_t lines) { m_lines = lines; }
  std::uint32_t Lines() const { return m_lines; }
  // The number of the line the slice starts in: the runs' lines follow.
  void NumberFrom(std::uint32_t firstLine) { m_firstLine = firstLine; }
  std::size_t Size() const { return m_runs.size(); }
  PlainRun Run(std::size_t index) const;
  StreamPos End(std::size_t index) const { return Unpack(m_runs[index].end); }  // Run(index).end
  void Reserve(std::size_t runs) { m_runs.reserve(runs); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Packed {
    std::uint32_t begin, end, lastZ, lastG, lastLetter, endLine;
  };
  std::uint32_t Pack(StreamPos pos) const {
    return pos == kNoPos ? kNone : static_cast<std::uint32_t>(pos - m_base);
  }
  StreamPos Unpack(std::uint32_t at) const { return at == kNone ? kNoPos : m_base + at; }

  StreamPos m_base;
  std::uint32_t m_lines = 0;
  std::uint32_t m_firstLine = 0;
  std::vector<Packed> m_runs;
};

// The runs of the slice [data, data + size) at `offset` (under 4 GiB) whose
// lines all end in it, none of them holding the start of a lift in `lifts`
// (ascending, those the scanner reported up to now); `atLineStart`: the
// slice starts a line (the one before ended with an LF, or it is the first).
PlainRunBatch FindPlainRuns(const unsigned char* data, std::size_t size, StreamPos offset,
                            bool atLineStart, const std::vector<StreamPos>& lifts);
// A slice passed without a look for runs: its LFs alone.
PlainRunBatch CountedSlice(const unsigned char* data, std::size_t size);

// The runs found and not yet passed, for the check.
class PlainRunQueue {
 public:
  // The next slice's (slices in order, without gaps): numbers its lines.
  void Add(PlainRunBatch&& batch);
  // The run that holds the line starting at `pos` and ends at or before
  // `limit`; false when there is none.
  bool At(StreamPos pos, StreamPos limit, PlainRun* run);

 private:
  std::deque<PlainRunBatch> m_batches;
  std::size_t m_next = 0;    // in the first batch
  std::uint32_t m_line = 1;  // the line the next slice starts in
};

}  // namespace zarvel
