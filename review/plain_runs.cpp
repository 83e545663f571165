/*
 * Finds the stretches of plain lines in a slice and serves them later by stream position.
 * FindPlainRuns scans up to the next lift, then skips one line wherever no run can start;
 * AddNearLiftLines reads up to two lines at each lift. A batch counts its lines from its own
 * start, and PlainRunQueue numbers it from a running total, so batches are added in stream order.
 * Lookups go forward only, since the queue drops what lies behind the position asked for.
 */
#include "plain_runs.h"

#include <algorithm>
#include <cstring>

#include "byte_search.h"
#include "plain_lines.h"

namespace zarvel {
namespace {

StreamPos PosOf(const unsigned char* at, const unsigned char* data, StreamPos offset) {
  return at != nullptr ? offset + static_cast<StreamPos>(at - data) : kNoPos;
}

}  // namespace

void PlainRunBatch::Add(const PlainRun& run) {
  Packed& packed = m_runs.emplace_back();
  packed.begin = Pack(run.begin);
  packed.end = Pack(run.end);
  packed.lastZ = Pack(run.lastZ);
  packed.lastG = Pack(run.lastG);
  packed.lastLetter = Pack(run.lastLetter);
  packed.endLine = run.endLine;
}

PlainRun PlainRunBatch::Run(std::size_t index) const {
  const Packed& run = m_runs[index];
  return {Unpack(run.begin), Unpack(run.end),        Unpack(run.lastZ),
          Unpack(run.lastG), Unpack(run.lastLetter), m_firstLine + run.endLine};
}

PlainRunBatch FindPlainRuns(const unsigned char* data, std::size_t size, StreamPos offset,
                            bool atLineStart, const std::vector<StreamPos>& lifts) {
  PlainRunBatch runs(offset);
  runs.Reserve(size / 128 + 1);  // a run between two lifts, a lift every hundred bytes or more
  const unsigned char* const end = data + size;
  const unsigned char* p = data;
  std::uint32_t lines = 0;  // the LFs before p
  if (!atLineStart) {       // the line the last slice ended in ends here
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', size));
    if (lf == nullptr) return runs;
    // This LF lies in this slice, so it counts here, though its line began in the last one; the
    // slices' counts then add up with no line missed or doubled.
    ++lines;
    p = lf + 1;
  }
  // The binary search needs the lifts in ascending order.
  auto nextLift = std::lower_bound(lifts.begin(), lifts.end(), PosOf(p, data, offset));
  while (p < end) {
    while (nextLift != lifts.end() && *nextLift < PosOf(p, data, offset)) ++nextLift;
    // A lift at p itself makes the limit equal p: nothing is scanned, and the line is skipped
    // below.
    const StreamPos liftAt = nextLift != lifts.end() ? *nextLift : kNoPos;
    const unsigned char* limit =
        liftAt < offset + size ? data + (liftAt - offset) : end;  // lines before the lift
    const PlainLines run = limit > p ? ScanPlainLines(p, limit, end) : PlainLines();
    if (run.bytes != 0) {
      // Added before the run is stored, so its endLine includes the run's own LFs.
      lines += run.lines;
      runs.Add({PosOf(p, data, offset), PosOf(p + run.bytes, data, offset),
                PosOf(run.lastZ, data, offset), PosOf(run.lastG, data, offset),
                PosOf(run.lastLetter, data, offset), lines});
      p += run.bytes;
      continue;
    }
    // A line that is not plain, holds a lift's start or is too near the end.
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) break;  // the rest holds no LF
    ++lines;
    p = lf + 1;
  }
  runs.SetLines(lines);
  return runs;
}

// A batch without runs still carries its LF count, which keeps the numbering of later batches
// right.
PlainRunBatch CountedSlice(const unsigned char* data, std::size_t size) {
  PlainRunBatch counted;
  counted.SetLines(static_cast<std::uint32_t>(CountByte(data, data + size, '\n')));
  return counted;
}

void AddNearLiftLines(const unsigned char* data, std::size_t size, StreamPos offset,
                      const std::vector<StreamPos>& lifts, std::size_t liftLength,
                      PlainRunBatch* batch) {
  if (liftLength == 0) return;
  const StreamPos end = offset + size;
  batch->NearLiftLines().reserve(2 * lifts.size());
  for (auto lift = std::lower_bound(lifts.begin(), lifts.end(), offset); lift != lifts.end();
       ++lift) {
    // Starts at the lift's last byte. Where the lift reaches to the next one or past the slice,
    // begin is not below next and nothing is read.
    StreamPos begin = *lift + liftLength - 1;
    const StreamPos next = lift + 1 != lifts.end() ? std::min(lift[1], end) : end;
    for (int i = 0; i < 2 && begin < next; ++i) {  // the Z line, then the line after it
      const unsigned char* p = data + (begin - offset);
      PlainLine line;
      // The second line's start comes from the first one's length, so an unreadable Z line gives
      // up both.
      if (!ReadPlainLine(p, data + (next - offset), &line)) break;
      batch->NearLiftLines().push_back(
          {begin, static_cast<std::uint32_t>(line.bytes), line.letters, line.motion,
           line.z != nullptr ? static_cast<std::int32_t>(line.z - p) : -1, line.zNumber});
      begin += line.bytes;
    }
  }
}

void PlainRunQueue::Add(PlainRunBatch&& batch) {
  batch.NumberFrom(m_line);
  m_line += batch.Lines();
  if (!batch.NearLiftLines().empty()) m_nearLines.push_back(std::move(batch.NearLiftLines()));
  if (batch.Size() != 0) m_batches.push_back(std::move(batch));
}

bool PlainRunQueue::NearLiftLineAt(StreamPos pos, const unsigned char* p, std::size_t room,
                                   PlainLine* line) {
  while (!m_nearLines.empty()) {
    const std::vector<NearLiftLine>& lines = m_nearLines.front();
    for (; m_nextNear < lines.size(); ++m_nextNear) {
      const NearLiftLine& near = lines[m_nextNear];
      if (near.begin < pos) continue;
      // The entry stays current on a mismatch as on a match, so a later call can still reach it.
      if (near.begin != pos || near.bytes > room) return false;
      line->bytes = near.bytes;
      line->letters = near.letters;
      line->motion = near.motion;
      // Z was kept as a distance from the line's start, so p must point at the byte at pos.
      line->z = near.zAt >= 0 ? p + near.zAt : nullptr;
      line->zNumber = near.zNumber;
      return true;
    }
    m_nearLines.pop_front();
    m_nextNear = 0;
  }
  return false;
}

bool PlainRunQueue::At(StreamPos pos, StreamPos limit, PlainRun* run) {
  while (!m_batches.empty()) {
    const PlainRunBatch& batch = m_batches.front();
    for (; m_next < batch.Size(); ++m_next) {
      if (batch.End(m_next) <= pos) continue;
      *run = batch.Run(m_next);
      // Takes a run only whole: one from 100 to 180 serves pos 100 with limit 200, but not limit
      // 150 or pos 90. On false, run may still have been filled in.
      return run->begin <= pos && run->end <= limit;
    }
    m_batches.pop_front();
    m_next = 0;
  }
  return false;
}

}  // namespace zarvel
