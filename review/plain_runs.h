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

// The runs of one slice, 24 bytes each (their positions from the slice's
// start), since they pass from one thread to another.
class PlainRunBatch {
 public:
  explicit PlainRunBatch(StreamPos base = 0) : m_base(base) {}
  void Add(const PlainRun& run);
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
  std::vector<Packed> m_runs;
};

class PlainRunFinder {
 public:
  // The runs of the slice [data, data + size) at `offset` (slices in order,
  // without gaps, each under 4 GiB) whose lines all end in it, none of them
  // holding the start of a lift in `lifts` (ascending, those the scanner
  // reported up to now).
  PlainRunBatch Find(const unsigned char* data, std::size_t size, StreamPos offset,
                     const std::vector<StreamPos>& lifts);
  // Passes the next slice without looking for runs in it.
  void Skip(const unsigned char* data, std::size_t size);

 private:
  std::uint32_t m_line = 1;   // of the line that starts at m_lineStart
  bool m_atLineStart = true;  // the last slice ended with an LF (or none came yet)
};

// The runs found and not yet passed, for the check.
class PlainRunQueue {
 public:
  void Add(PlainRunBatch&& batch);
  // The run that holds the line starting at `pos` and ends at or before
  // `limit`; false when there is none.
  bool At(StreamPos pos, StreamPos limit, PlainRun* run);

 private:
  std::deque<PlainRunBatch> m_batches;
  std::size_t m_next = 0;  // in the first batch
};

}  // namespace zarvel
