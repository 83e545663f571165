#pragma once

// The first stage of a reading in two stages (RunSlicePipeline) for the
// lift check and the conversions that follow the scanner: it scans each
// slice and passes on what the scanner reported, where it stood, and, for a
// check, the runs of plain lines found ahead: by the pipeline's helpers in
// every slice where there are helpers (for a check alone, most of the slice
// checked ahead, or else the runs with the plain lines next to the lifts,
// while the helpers have no more work waiting than there are of them),
// else by the first stage in the slices where the pipeline asks it to
// share the check's work (the check reads the rest itself, to the same
// result).

#include <cstddef>
#include <memory>
#include <vector>

#include "check_state_board.h"
#include "helper_pool.h"
#include "lift_check.h"
#include "nc_scanner.h"
#include "plain_runs.h"
#include "scan_events.h"
#include "slice_pipeline.h"

namespace zarvel {

// What helpers find ahead in a slice for the check: the runs of plain
// lines, and, for a check alone, most of the slice checked (or nullptr).
struct SliceReadAhead {
  PlainRunBatch runs;
  std::unique_ptr<CheckedAhead> checked;
};

struct ScannedSlice {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  StreamPos offset = 0;
  ScanEvents events;  // what the scanner reported while it took the slice
  ScanProgress scan;  // where it stood after
  // What was found ahead, for a check. The second stage takes it before
  // the slice's bytes may go (a helper may still be reading them).
  Pending<SliceReadAhead> readAhead;
};

// Aligned so that no state of the second stage (the check beside it in a
// converter, or on the stack) shares a line of memory with it.
class alignas(kStageAlignment) SliceScanner {
 public:
  // `checkAlone`, for a check alone (nullptr else): where there are
  // helpers, they check each slice ahead (LiftChecker::CheckAhead) from the
  // state the check posts there, and where that gives nothing they read the
  // lines next to the lifts ahead too. A conversion takes neither: what they
  // hold in flight would raise its peak memory, and it gains nothing.
  SliceScanner(const ScanOptions& options, bool findPlainRuns,
               const CheckStateBoard* checkAlone = nullptr)
      : m_scanner(options, &m_events), m_findPlainRuns(findPlainRuns), m_checkAlone(checkAlone) {}

  // Scans the block a slice at a time, emit(ScannedSlice&&) after each;
  // the runs of plain lines of a slice go to the helpers (StageShare), or
  // are found here where share() says so.
  template <typename Emit, typename Share>
  void Scan(const unsigned char* block, std::size_t size, Emit&& emit, const Share& share) {
    ForEachSlice(block, size, [&](const unsigned char* slice, std::size_t bytes) {
      const StreamPos offset = m_scanner.Scanned();
      m_scanner.Feed(slice, bytes);
      ScannedSlice scanned = Take(slice, bytes, offset);
      if (m_findPlainRuns) scanned.readAhead = ReadAhead(scanned, share);
      emit(std::move(scanned));
    });
  }

  // After the reading: the end of the program, as a last slice of no bytes.
  ScannedSlice Finish() {
    m_scanner.Finish();
    return Take(nullptr, 0, m_scanner.Scanned());
  }

  // Once the first stage has ended.
  const NcScanner& Scanner() const { return m_scanner; }

 private:
  ScannedSlice Take(const unsigned char* data, std::size_t size, StreamPos offset) {
    ScannedSlice slice{data, size, offset, std::move(m_events), m_scanner.Progress(), {}};
    m_events = ScanEvents();
    return slice;
  }

  template <typename Share>
  Pending<SliceReadAhead> ReadAhead(const ScannedSlice& slice, const Share& share) {
    const bool atLineStart = m_atLineStart;
    m_atLineStart = slice.size == 0 || slice.data[slice.size - 1] == '\n';
#ifdef ZARVEL_HAS_THREADS
    if (share.helpers != nullptr) {
      HelperPool* const pool = share.helpers;
      return pool->template Later<SliceReadAhead>(
          [pool, board = m_checkAlone, data = slice.data, size = slice.size, offset = slice.offset,
           atLineStart, scan = slice.scan, lifts = slice.events.Lifts()] {
            SliceReadAhead found;
            if (board != nullptr) {
              const SliceToCheck toCheck{data, size, offset, scan.decided, &lifts, scan.liftLength};
              found.checked = LiftChecker::CheckAhead(toCheck, board->Read());
            }
            // Checked: the check reads only the few lines around the stretch.
            if (found.checked != nullptr) {
              found.runs = CountedSlice(data, size);
              return found;
            }
            found.runs = FindPlainRuns(data, size, offset, atLineStart, lifts);
            // The lines next to the lifts too, while the helpers keep up.
            if (board != nullptr && pool->Waiting() <= pool->Size()) {
              AddNearLiftLines(data, size, offset, lifts, scan.liftLength, &found.runs);
            }
            return found;
          });
    }
#endif
    SliceReadAhead found;
    found.runs = share() ? FindPlainRuns(slice.data, slice.size, slice.offset, atLineStart,
                                         slice.events.Lifts())
                         : CountedSlice(slice.data, slice.size);
    return Pending<SliceReadAhead>(std::move(found));
  }

  ScanEvents m_events;
  NcScanner m_scanner;
  bool m_findPlainRuns;
  const CheckStateBoard* m_checkAlone;
  bool m_atLineStart = true;  // the last slice ended with an LF (or none came yet)
};

}  // namespace zarvel
