#include "plain_runs.h"

#include <algorithm>
#include <cstring>

#include "plain_lines.h"

namespace zarvel {
namespace {

StreamPos PosOf(const unsigned char* at, const unsigned char* data, StreamPos offset) {
  return at != nullptr ? offset + static_cast<StreamPos>(at - data) : kNoPos;
}

}  // namespace

std::vector<PlainRun> PlainRunFinder::Find(const unsigned char* data, std::size_t size,
                                           StreamPos offset, const std::vector<StreamPos>& lifts) {
  std::vector<PlainRun> runs;
  runs.reserve(size / 128 + 1);  // a run between two lifts, a lift every hundred bytes or more
  const unsigned char* const end = data + size;
  const unsigned char* p = data;
  if (!m_atLineStart) {  // the line the last slice ended in ends here
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', size));
    if (lf == nullptr) return runs;
    ++m_line;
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
      m_line += run.lines;
      runs.push_back({PosOf(p, data, offset), PosOf(p + run.bytes, data, offset),
                      PosOf(run.lastZ, data, offset), PosOf(run.lastG, data, offset),
                      PosOf(run.lastLetter, data, offset), m_line});
      p += run.bytes;
      continue;
    }
    // A line that is not plain, holds a lift's start or is too near the end.
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) break;
    ++m_line;
    p = lf + 1;
  }
  m_atLineStart = p == end;
  return runs;
}

void PlainRunQueue::Add(std::vector<PlainRun>&& runs) {
  m_runs.insert(m_runs.end(), runs.begin(), runs.end());
}

const PlainRun* PlainRunQueue::At(StreamPos pos, StreamPos limit) {
  while (!m_runs.empty() && m_runs.front().end <= pos) m_runs.pop_front();
  if (m_runs.empty()) return nullptr;
  const PlainRun& run = m_runs.front();
  if (run.begin > pos || run.end > limit) return nullptr;
  return &run;
}

}  // namespace zarvel
