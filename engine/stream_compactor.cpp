#include "stream_compactor.h"

#include <algorithm>
#include <utility>

#include "compaction.h"

namespace zarvel {

StreamCompactor::StreamCompactor(WriteFn write, TruncateFn truncate, std::size_t holdLimit,
                                 std::size_t writeBlock, LiftForm form)
    : m_write(std::move(write)),
      m_truncate(std::move(truncate)),
      m_holdLimit(holdLimit),
      m_form(form),
      m_formAtOpenRun(form) {
  m_out.resize(std::max<std::size_t>(writeBlock, 16));
}

void StreamCompactor::OnToolRun(StreamPos begin, StreamPos end) {
  if (m_openRunOutput == kNoPos) {
    m_runBegin = begin;
    m_runEnd = end;
    return;
  }
  // Part of the run went out already: cut it off again.
  if (m_openRunOutput >= m_written) {
    m_outUsed = static_cast<std::size_t>(m_openRunOutput - m_written);
  } else {
    m_outUsed = 0;
    m_failed = m_failed || !m_truncate(m_openRunOutput);
    m_written = m_openRunOutput;
  }
  m_openRunOutput = kNoPos;
  m_form = m_formAtOpenRun;
  // What went out of the run is left out after all, and no lift in it is
  // in the output; the line ends of the rest of it are counted once its
  // bytes are at hand (Advance).
  m_linesLeftOut += m_openRunLines;
  m_openRunLines = 0;
  m_shifts.resize(m_shiftsAtOpenRun);
  m_cutFrom = m_done;
  m_done = end;
  SkipLiftsBefore(end);
}

void StreamCompactor::SkipLiftsBefore(StreamPos pos) {
  while (m_nextLift < m_lifts.size() && m_lifts[m_nextLift].pos < pos) {
    ++m_nextLift;
    ++m_liftOrdinal;
  }
}

bool StreamCompactor::Advance(const ScanProgress& scan, const unsigned char* block,
                              std::size_t size, StreamPos offset, StreamPos limit) {
  m_bytes.SetBlock(block, size, offset);
  if (m_cutFrom != kNoPos) {
    CountLeftOut(m_cutFrom, m_done);
    m_cutFrom = kNoPos;
  }
  WriteTo(scan, std::min(scan.decided, limit));
  // An open run held too long: its bytes go out as if it were none.
  const StreamPos openRun = scan.openRunBegin;
  const bool holdingTooMuch =
      openRun != kNoPos && m_done == openRun && m_truncate && scan.scanned - m_done > m_holdLimit;
  if (holdingTooMuch) {
    m_openRunOutput = m_written + m_outUsed;
    m_formAtOpenRun = m_form;
    m_shiftsAtOpenRun = m_shifts.size();
    m_openRunLines = 0;
  }
  if (openRun != kNoPos && m_openRunOutput != kNoPos) {
    WriteTo(scan, std::min(scan.decidedBeforeOpenRunEnd, limit));
  }
  m_bytes.KeepFrom(m_done);
  if (m_nextLift == m_lifts.size()) {
    m_lifts.clear();
    m_nextLift = 0;
  }
  return !m_failed;
}

// A lift or the run can reach past `decided`; their bytes are all read, so
// the next block starts after them.
void StreamCompactor::WriteTo(const ScanProgress& scan, StreamPos decided) {
  while (!m_failed && m_done < decided) {
    const StreamPos lift = m_nextLift < m_lifts.size() ? m_lifts[m_nextLift].pos : kNoPos;
    const bool runFirst = m_runBegin != kNoPos && m_runBegin <= lift;
    const StreamPos next = runFirst ? m_runBegin : lift;
    if (next >= decided) {
      m_failed = !Keep(m_done, decided);
      m_done = decided;
    } else if (!Keep(m_done, next)) {
      m_failed = true;
    } else if (runFirst) {  // lifts inside the run go with it
      LeaveOutRun();
    } else if (m_lifts[m_nextLift].keptByScanner) {
      // Its bytes go on as any others (a tool-parameter run may begin in
      // them): only its place is noted.
      m_shifts.push_back({m_liftOrdinal, m_linesLeftOut, m_linesLeftOut});
      m_done = lift;
      ++m_nextLift;
      ++m_liftOrdinal;
    } else {
      const StreamPos liftEnd = lift + scan.liftLength;
      m_failed = !WriteLift(liftEnd);
      m_done = liftEnd;
      ++m_nextLift;
      ++m_liftOrdinal;
    }
  }
}

// The lift at m_liftOrdinal, reported by the scanner, kept as it stands or in
// its form.
bool StreamCompactor::WriteLift(StreamPos liftEnd) {
  const StreamPos pos = m_lifts[m_nextLift].pos;
  const std::uint32_t ordinal = m_liftOrdinal;
  const bool kept = m_decisions != nullptr && m_decisions->Kept(ordinal);
  const bool noted = Noted(ordinal) || kept;
  const std::uint32_t before = m_linesLeftOut;
  bool ok = true;
  if (kept) {
    ok = Keep(pos, liftEnd);
  } else {
    ++m_linesLeftOut;  // a lift holds one LF, at the end of its G00Z line
    ok = Put(m_form.OnLift());
  }
  if (noted) {
    // What follows its lines starts after the LF the delete form takes with
    // the rest of its Z line.
    const std::uint32_t rest = !kept && m_form.Form() == LiftForm::kDelete ? 1 : 0;
    m_shifts.push_back({ordinal, before, kept ? before : m_linesLeftOut + rest});
  }
  return ok;
}

// The tool-parameter run [m_runBegin, m_runEnd), all of it held.
void StreamCompactor::LeaveOutRun() {
  CountLeftOut(m_runBegin, m_runEnd);
  m_done = m_runEnd;
  m_runBegin = kNoPos;
  SkipLiftsBefore(m_runEnd);
}

void StreamCompactor::CountLeftOut(StreamPos from, StreamPos to) {
  m_bytes.ForEachPiece(from, to, [this](const unsigned char* bytes, std::size_t count) {
    m_linesLeftOut += static_cast<std::uint32_t>(std::count(bytes, bytes + count, '\n'));
  });
}

// Whether `ordinal` is among the removed lifts to note; called in lift order.
bool StreamCompactor::Noted(std::uint32_t ordinal) {
  while (m_nextNoted < m_noteRemoved.size() && m_noteRemoved[m_nextNoted] < ordinal) ++m_nextNoted;
  return m_nextNoted < m_noteRemoved.size() && m_noteRemoved[m_nextNoted] == ordinal;
}

bool StreamCompactor::Keep(StreamPos from, StreamPos to) {
  bool ok = true;
  m_bytes.ForEachPiece(from, to, [this, &ok](const unsigned char* bytes, std::size_t count) {
    while (ok && count > 0) {
      const FormStep step = m_form.Step(bytes, count);
      if (step.removed) {
        m_linesLeftOut += static_cast<std::uint32_t>(std::count(bytes, bytes + step.take, '\n'));
      }
      ok = Put(step.insert) && (step.removed || Copy(bytes, step.take));
      bytes += step.take;
      count -= step.take;
    }
  });
  return ok;
}

// The bytes but their marks.
bool StreamCompactor::Copy(const unsigned char* bytes, std::size_t count) {
  if (m_openRunOutput != kNoPos) {
    m_openRunLines += static_cast<std::uint32_t>(std::count(bytes, bytes + count, '\n'));
  }
  while (count > 0) {
    if (m_outUsed == m_out.size() && !WriteOut()) return false;
    const std::size_t take = std::min(count, m_out.size() - m_outUsed);
    m_outUsed += CopyKept(m_out.data() + m_outUsed, bytes, take);
    bytes += take;
    count -= take;
  }
  return true;
}

bool StreamCompactor::Put(std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte == '\n') {  // put in: one line end more in the output
      --m_linesLeftOut;
      if (m_openRunOutput != kNoPos) ++m_openRunLines;
    }
    if (m_outUsed == m_out.size() && !WriteOut()) return false;
    m_out[m_outUsed++] = static_cast<unsigned char>(byte);
  }
  return true;
}

bool StreamCompactor::Flush() {
  return Put(m_form.OnEnd()) && WriteOut();
}

bool StreamCompactor::WriteOut() {
  if (m_failed) return false;
  const bool ok = m_outUsed == 0 || m_write(m_out.data(), m_outUsed);
  m_written += m_outUsed;
  m_outUsed = 0;
  return ok;
}

}  // namespace zarvel
