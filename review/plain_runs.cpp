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
    ++lines;
    p = lf + 1;
  }
  auto nextLift = std::lower_bound(lifts.begin(), lifts.end(), PosOf(p, data, offset));
  while (p < end) {
    while (nextLift != lifts.end() && *nextLift < PosOf(p, data, offset)) ++nextLift;
    const StreamPos liftAt = nextLift != lifts.end() ? *nextLift : kNoPos;
    const unsigned char* limit =
        liftAt < offset + size ? data + (liftAt - offset) : end;  // lines before the lift
    const PlainLines run = limit > p ? ScanPlainLines(p, limit, end) : PlainLines();
    if (run.bytes != 0) {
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

PlainRunBatch CountedSlice(const unsigned char* data, std::size_t size) {
  PlainRunBatch counted;
  counted.SetLines(static_cast<std::uint32_t>(CountByte(data, data + size, '\n')));
  return counted;
}

void PlainRunQueue::Add(PlainRunBatch&& batch) {
  batch.NumberFrom(m_line);
  m_line += batch.Lines();
  if (batch.Size() != 0) m_batches.push_back(std::move(batch));
}

bool PlainRunQueue::At(StreamPos pos, StreamPos limit, PlainRun* run) {
  while (!m_batches.empty()) {
    const PlainRunBatch& batch = m_batches.front();
    for (; m_next < batch.Size(); ++m_next) {
      if (batch.End(m_next) <= pos) continue;
      *run = batch.Run(m_next);
      return run->begin <= pos && run->end <= limit;
    }
    m_batches.pop_front();
    m_next = 0;
  }
  return false;
}

}  // namespace zarvel
