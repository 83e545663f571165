#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "held_bytes.h"
#include "lift_form.h"
#include "nc_scanner.h"
#include "stream_io.h"

namespace zarvel {

// Which lifts stay, for a conversion that decides them while it reads: asked
// about each lift as it is written, by its 0-based ordinal among the lifts
// the scanner reported, once every lift before the position the compactor
// was allowed to write up to is decided.
class LiftDecisions {
 public:
  virtual ~LiftDecisions() = default;
  virtual bool Kept(std::uint32_t ordinal) const = 0;
};

// Where a lift stands in the output, as the line ends the output has fewer
// than the program (those left out less those put in) before the lift and
// after its lines: its line in the output is its line in the program less
// `before`, a line after its lines less `after` (the same as `before` for a
// lift kept).
struct LiftShift {
  std::uint32_t ordinal = 0;  // the lift's, 0-based among every lift found
  std::uint32_t before = 0;
  std::uint32_t after = 0;
};

inline bool operator==(const LiftShift& a, const LiftShift& b) {
  return a.ordinal == b.ordinal && a.before == b.before && a.after == b.after;
}

// Writes the compacted program while a scanner reads it: each byte goes out
// once the scanner has decided it, a lift in the chosen form (LiftForm), the
// tool-parameter run and every 0xFF byte not at all. Holds the bytes not yet
// decided.
class StreamCompactor final : public ScanSink {
 public:
  // The output goes out in writes of `writeBlock` bytes.
  StreamCompactor(WriteFn write, TruncateFn truncate, std::size_t holdLimit, std::size_t writeBlock,
                  LiftForm form = LiftForm::kApostrophe);

  void OnLift(StreamPos pos) override { m_lifts.push_back({pos, false}); }
  void OnToolRun(StreamPos begin, StreamPos end) override;
  void OnKeptLift(StreamPos pos) override { m_lifts.push_back({pos, true}); }

  // Asks `decisions` which lifts stay (written as they are); without, every
  // lift reported goes.
  void DecideLiftsBy(const LiftDecisions* decisions) { m_decisions = decisions; }
  // Notes where each kept lift stands in the output, and each of `removed`
  // (ordinals, ascending) that goes: Shifts().
  void NoteRemoved(std::vector<std::uint32_t> removed) { m_noteRemoved = std::move(removed); }
  // The lifts noted, ascending by ordinal. A lift the tool-parameter run
  // takes is not among them.
  const std::vector<LiftShift>& Shifts() const { return m_shifts; }

  // After the scanner took the block [offset, offset + size) and stood at
  // `scan`: writes out what it has decided, and nothing from `limit` on, and
  // holds the rest. False when a write failed.
  bool Advance(const ScanProgress& scan, const unsigned char* block, std::size_t size,
               StreamPos offset, StreamPos limit = kNoPos);
  // The end of the program: writes out what is still buffered. False when
  // a write failed.
  bool Flush();

  std::uint64_t BytesWritten() const { return m_written; }

 private:
  struct Lift {
    StreamPos pos;
    bool keptByScanner;
  };

  void WriteTo(const ScanProgress& scan, StreamPos decided);
  bool WriteLift(StreamPos liftEnd);
  void LeaveOutRun();
  void CountLeftOut(StreamPos from, StreamPos to);
  bool Noted(std::uint32_t ordinal);
  void SkipLiftsBefore(StreamPos pos);
  bool Keep(StreamPos from, StreamPos to);
  bool Copy(const unsigned char* bytes, std::size_t count);
  bool Put(std::string_view bytes);
  bool WriteOut();

  WriteFn m_write;
  TruncateFn m_truncate;
  std::size_t m_holdLimit;
  bool m_failed = false;
  // The output's size where an open run began, once its bytes go out.
  std::uint64_t m_openRunOutput = kNoPos;
  LiftFormEditor m_form;
  LiftFormEditor m_formAtOpenRun;     // m_form where the open run's bytes began to go out
  std::size_t m_shiftsAtOpenRun = 0;  // m_shifts' size then
  std::uint32_t m_openRunLines = 0;   // line ends that went out since
  StreamPos m_cutFrom = kNoPos;       // the cut-off run's bytes not yet counted begin here
  HeldBytes m_bytes;
  StreamPos m_done = 0;       // the bytes before this are written or left out
  std::vector<Lift> m_lifts;  // from m_nextLift on, still to be written
  std::size_t m_nextLift = 0;
  const LiftDecisions* m_decisions = nullptr;
  std::uint32_t m_liftOrdinal = 0;  // of m_lifts[m_nextLift]
  std::vector<std::uint32_t> m_noteRemoved;
  std::size_t m_nextNoted = 0;  // in m_noteRemoved
  std::vector<LiftShift> m_shifts;
  std::uint32_t m_linesLeftOut = 0;  // line ends left out less those put in, so far
  StreamPos m_runBegin = kNoPos;
  StreamPos m_runEnd = kNoPos;
  std::vector<unsigned char> m_out;  // its first m_outUsed bytes wait to go out
  std::size_t m_outUsed = 0;
  std::uint64_t m_written = 0;
};

}  // namespace zarvel
