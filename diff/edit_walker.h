#pragma once

// The original bytes of a program, read a block at a time, in order, each
// piece marked with what the conversion does with it: kept, or left out
// (a lift, with what its form puts in its place; the rest of its line where
// the form deletes it; the tool-parameter run; a 0xFF byte), and what the
// form writes before it. The tool-parameter run must be known
// beforehand (a scan of the whole program finds it); the lifts are found as
// the program is read, so only a few hundred bytes are ever held.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "held_bytes.h"
#include "lift_form.h"
#include "nc_scanner.h"
#include "stream_io.h"

namespace zarvel {

struct EditPiece {
  const unsigned char* bytes = nullptr;  // valid until the next call of Next
  std::size_t size = 0;
  bool removed = false;     // left out of the result
  std::string_view insert;  // what the result has before the piece (a lift's form)
};

class EditWalker final : private ScanSink {
 public:
  enum class Mode {
    kEdits,  // pieces split where the conversion's edits begin and end
    kRaw,    // the original bytes alone, every piece kept
  };

  // The lifts named in `keptLifts` (0-based ordinals, ascending) stay; the
  // others are removed in `form`.
  EditWalker(ReadFn read, Mode mode, const ToolRun& run, std::size_t blockSize,
             const std::vector<std::uint32_t>& keptLifts = {},
             LiftForm form = LiftForm::kApostrophe);
  EditWalker(const EditWalker&) = delete;
  EditWalker& operator=(const EditWalker&) = delete;

  // The next piece of the program; false at its end or when a read failed.
  bool Next(EditPiece* piece);
  bool ReadFailed() const { return m_readFailed; }

 private:
  void OnLift(StreamPos pos) override { m_lifts.push_back(pos); }
  void OnToolRun(StreamPos, StreamPos) override {}

  bool Fill();
  void TakeEdit(EditPiece* piece);
  void TakeKept(StreamPos limit, EditPiece* piece);
  void ApplyForm(EditPiece* piece);
  StreamPos NextEdit();
  void Take(StreamPos to, EditPiece* piece);

  ReadFn m_reader;
  Mode m_mode;
  ToolRun m_run;
  NcScanner m_scanner;
  std::vector<unsigned char> m_buffer;
  HeldBytes m_bytes;
  bool m_haveBlock = false;
  bool m_ended = false;
  bool m_readFailed = false;
  StreamPos m_read = 0;  // the bytes read so far
  StreamPos m_pos = 0;   // the bytes before this were handed out
  std::deque<StreamPos> m_lifts;
  StreamPos m_editEnd = kNoPos;  // the end of the edit m_pos is in, if it is in one
  LiftFormEditor m_form;
  bool m_formEnded = false;  // what the form closes at the end was handed out
};

}  // namespace zarvel
