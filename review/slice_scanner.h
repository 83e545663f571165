#pragma once

// The first stage of a reading in two stages (RunSlicePipeline) for the
// lift check and the conversions that follow the scanner: it scans each
// slice and passes on what the scanner reported, where it stood, and, for a
// check, the runs of plain lines it found ahead, in the slices where the
// pipeline asks it to share the check's work (the check reads the others'
// plain lines itself, to the same result).

#include <cstddef>
#include <vector>

#include "nc_scanner.h"
#include "plain_runs.h"
#include "scan_events.h"
#include "slice_pipeline.h"

namespace zarvel {

struct ScannedSlice {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  StreamPos offset = 0;
  ScanEvents events;   // what the scanner reported while it took the slice
  ScanProgress scan;   // where it stood after
  PlainRunBatch runs;  // the plain lines found ahead, for a check
};

// Aligned so that no state of the second stage (the check beside it in a
// converter, or on the stack) shares a line of memory with it.
class alignas(kStageAlignment) SliceScanner {
 public:
  SliceScanner(const ScanOptions& options, bool findPlainRuns)
      : m_scanner(options, &m_events), m_findPlainRuns(findPlainRuns) {}

  // Scans the block a slice at a time, emit(ScannedSlice&&) after each;
  // finds the runs of plain lines of a slice where share() says so.
  template <typename Emit, typename Share>
  void Scan(const unsigned char* block, std::size_t size, Emit&& emit, Share&& share) {
    ForEachSlice(block, size, [&](const unsigned char* slice, std::size_t bytes) {
      const StreamPos offset = m_scanner.Scanned();
      m_scanner.Feed(slice, bytes);
      emit(Take(slice, bytes, offset, share()));
    });
  }

  // After the reading: the end of the program, as a last slice of no bytes.
  ScannedSlice Finish() {
    m_scanner.Finish();
    return Take(nullptr, 0, m_scanner.Scanned(), false);
  }

  // Once the first stage has ended.
  const NcScanner& Scanner() const { return m_scanner; }

 private:
  ScannedSlice Take(const unsigned char* data, std::size_t size, StreamPos offset, bool findRuns) {
    ScannedSlice slice{data,           size, offset, std::move(m_events), m_scanner.Progress(),
                       PlainRunBatch()};
    m_events = ScanEvents();
    if (m_findPlainRuns && findRuns)
      slice.runs = m_runs.Find(data, size, offset, slice.events.Lifts());
    else if (m_findPlainRuns)
      m_runs.Skip(data, size);
    return slice;
  }

  ScanEvents m_events;
  NcScanner m_scanner;
  bool m_findPlainRuns;
  PlainRunFinder m_runs;
};

}  // namespace zarvel
