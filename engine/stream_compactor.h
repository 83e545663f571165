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

// Writes the compacted program while a scanner reads it: each byte goes out
// once the scanner has decided it, a lift in the chosen form (LiftForm), the
// tool-parameter run and every 0xFF byte not at all. Holds the bytes not yet
// decided.
class StreamCompactor final : public ScanSink {
 public:
  // The output goes out in writes of `writeBlock` bytes.
  StreamCompactor(WriteFn write, TruncateFn truncate, std::size_t holdLimit, std::size_t writeBlock,
                  LiftForm form = LiftForm::kApostrophe);

  void OnLift(StreamPos pos) override { m_lifts.push_back(pos); }
  void OnToolRun(StreamPos begin, StreamPos end) override;

  // Asks `decisions` which lifts stay (written as they are); without, every
  // lift reported goes.
  void DecideLiftsBy(const LiftDecisions* decisions) { m_decisions = decisions; }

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
  void WriteTo(const ScanProgress& scan, StreamPos decided);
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
  LiftFormEditor m_formAtOpenRun;  // m_form where the open run's bytes began to go out
  HeldBytes m_bytes;
  StreamPos m_done = 0;            // the bytes before this are written or left out
  std::vector<StreamPos> m_lifts;  // from m_nextLift on, still to be written
  std::size_t m_nextLift = 0;
  const LiftDecisions* m_decisions = nullptr;
  std::uint32_t m_liftOrdinal = 0;  // of m_lifts[m_nextLift]
  StreamPos m_runBegin = kNoPos;
  StreamPos m_runEnd = kNoPos;
  std::vector<unsigned char> m_out;  // its first m_outUsed bytes wait to go out
  std::size_t m_outUsed = 0;
  std::uint64_t m_written = 0;
};

}  // namespace zarvel
