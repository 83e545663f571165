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

#include "plain_lines.h"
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

// A plain line next to a lift (a lift's Z line, or the line after it), read
// ahead as ReadPlainLine reads it: the check takes it without reading the
// line again.
struct NearLiftLine {
  StreamPos begin = 0;
  std::uint32_t bytes = 0;    // PlainLine::bytes
  std::uint32_t letters = 0;  // PlainLine::letters
  std::int32_t motion = -1;   // PlainLine::motion
  std::int32_t zAt = -1;      // PlainLine::z, from `begin`; -1 without a Z word
  GcodeNumber zNumber;        // PlainLine::zNumber
};

// The runs of one slice, 24 bytes each (their positions from the slice's
// start, their lines from its first), since they pass from one thread to
// another; the LFs of the slice, runs or none; and the plain lines next to
// its lifts, where they were read ahead.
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
  std::vector<NearLiftLine>& NearLiftLines() { return m_nearLines; }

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
  std::vector<NearLiftLine> m_nearLines;
};

// The runs of the slice [data, data + size) at `offset` (under 4 GiB) whose
// lines all end in it, none of them holding the start of a lift in `lifts`
// (ascending, those the scanner reported up to now); `atLineStart`: the
// slice starts a line (the one before ended with an LF, or it is the first).
PlainRunBatch FindPlainRuns(const unsigned char* data, std::size_t size, StreamPos offset,
                            bool atLineStart, const std::vector<StreamPos>& lifts);
// A slice passed without a look for runs: its LFs alone.
PlainRunBatch CountedSlice(const unsigned char* data, std::size_t size);
// Adds to `batch` the plain lines next to the lifts in `lifts` (ascending,
// of `liftLength` bytes, each lift's Z line starting at its last byte) that
// lie whole in the slice [data, data + size) at `offset`: each lift's Z line
// and the line after it, where they are plain lines (ReadPlainLine) whose
// LF comes before the next lift's start.
void AddNearLiftLines(const unsigned char* data, std::size_t size, StreamPos offset,
                      const std::vector<StreamPos>& lifts, std::size_t liftLength,
                      PlainRunBatch* batch);

// The runs found and not yet passed, for the check.
class PlainRunQueue {
 public:
  // The next slice's (slices in order, without gaps): numbers its lines.
  void Add(PlainRunBatch&& batch);
  // The run that holds the line starting at `pos` and ends at or before
  // `limit`; false when there is none.
  bool At(StreamPos pos, StreamPos limit, PlainRun* run);
  // The plain line next to a lift read ahead at `pos` (its bytes at `p`),
  // as ReadPlainLine(p, p + room) reads it: false when none was, or when
  // its LF does not come within `room` bytes. Asked at rising positions.
  bool NearLiftLineAt(StreamPos pos, const unsigned char* p, std::size_t room, PlainLine* line);

 private:
  std::deque<PlainRunBatch> m_batches;
  std::size_t m_next = 0;                             // in the first batch
  std::uint32_t m_line = 1;                           // the line the next slice starts in
  std::deque<std::vector<NearLiftLine>> m_nearLines;  // of the slices that have some
  std::size_t m_nextNear = 0;                         // in the first of them
};

}  // namespace zarvel
