#pragma once

// The analysis and the conversion of an NC program read once, a block at a
// time, without a working copy: what NcScanner finds, and the compacted
// program written out as it is read. The output is byte for byte what marking
// a working copy and compacting it give.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lift_form.h"
#include "nc_analysis.h"
#include "nc_scanner.h"
#include "stream_compactor.h"
#include "stream_io.h"

namespace zarvel {

enum class StreamFailure { kNone, kRead, kWrite };

struct StreamConvertOptions {
  bool removeToolParam = true;            // leave out the tool-parameter run
  LiftForm form = LiftForm::kApostrophe;  // how a removed lift shows
  // The lifts left in the program, by their 0-based ordinal, ascending.
  std::vector<std::uint32_t> keptLifts;
  // Lifts that go whose place in the output is wanted too, ascending
  // (StreamConversion::shifts).
  std::vector<std::uint32_t> notedLifts;
  std::size_t blockSize = kStreamBlock;  // of the reads, and of the writes
  // The bytes from a tool-parameter run's "T0 (" on are held until its ")"
  // is found. With `truncate`, no more than `holdLimit` of them are held: the
  // rest goes out, and is cut off again if the run's end turns up. Without
  // it, a program whose tool comment never closes is held in full.
  TruncateFn truncate;
  std::size_t holdLimit = 16 << 20;
};

struct StreamConversion {
  NcAnalysis analysis;            // what a browse finds in the program
  bool toolParamRemoved = false;  // the tool-parameter run was left out
  // A tool-parameter run was found that does not stand on a line of its
  // own; it was left as it is.
  bool toolParamMisplaced = false;
  std::uint32_t liftsKept = 0;  // of analysis.liftCount, the lifts left in
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
  // Where each kept lift and each of StreamConvertOptions::notedLifts stands
  // in the output, ascending by ordinal.
  std::vector<LiftShift> shifts;
  StreamFailure failure = StreamFailure::kNone;

  // Lifts or the tool-parameter run were left out. When not, a conversion
  // writes nothing: the output must then be thrown away.
  bool Changed() const { return LiftsRemoved() != 0 || toolParamRemoved; }
  std::uint32_t LiftsRemoved() const { return analysis.liftCount - liftsKept; }
};

// Reads the program through `read` to its end and writes the compacted
// program through `write`: every lift but the kept ones left out in the
// chosen form (an apostrophe in place of its first byte by default), the
// tool-parameter run left out on request, every 0xFF byte left out. False, with result->failure
// set, when a read or a write failed; the output is then incomplete.
bool StreamConvert(const ReadFn& read, const WriteFn& write, const StreamConvertOptions& options,
                   StreamConversion* result);

// StreamConvert driven a block at a time by the caller, for a program that
// is not read through a ReadFn (one mapped, or read by the caller's own
// loop). A failed write ends the conversion.
class StreamConverter {
 public:
  StreamConverter(const WriteFn& write, const StreamConvertOptions& options);
  StreamConverter(const StreamConverter&) = delete;
  StreamConverter& operator=(const StreamConverter&) = delete;

  // The next bytes of the program. False once a write failed.
  bool Feed(const unsigned char* data, std::size_t size);
  // The end of the program: writes out the rest. False when a write failed.
  bool Finish();
  // Complete after Finish; `failure` is kWrite once a write failed.
  StreamConversion Result() const;

 private:
  StreamCompactor m_compactor;
  NcScanner m_scanner;
  bool m_ok = true;
};

}  // namespace zarvel
