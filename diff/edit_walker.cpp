#include "edit_walker.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zarvel {
namespace {

ScanOptions LiftsOnly(const std::vector<std::uint32_t>& keptLifts) {
  ScanOptions options;
  options.keptLifts = keptLifts;
  options.findLifts = true;
  options.findToolRun = false;
  options.captureTexts = false;
  return options;
}

}  // namespace

EditWalker::EditWalker(ReadFn read, Mode mode, const ToolRun& run, std::size_t blockSize,
                       const std::vector<std::uint32_t>& keptLifts, LiftForm form)
    : m_reader(std::move(read)),
      m_mode(mode),
      m_run(run),
      m_scanner(LiftsOnly(keptLifts), this),
      m_buffer(std::max<std::size_t>(blockSize, 1)),
      m_form(form) {}

bool EditWalker::Next(EditPiece* piece) {
  for (;;) {
    if (m_mode == Mode::kRaw) {
      if (m_pos < m_read) {
        *piece = EditPiece{};
        Take(m_read, piece);
        return true;
      }
    } else if (m_pos < m_read) {
      if (m_editEnd != kNoPos || NextEdit() == m_pos) {
        TakeEdit(piece);
        return true;
      }
      if (m_pos < m_scanner.Decided()) {
        TakeKept(std::min(m_scanner.Decided(), NextEdit()), piece);
        return true;
      }
    }
    if (!Fill()) {
      if (m_mode == Mode::kRaw || m_readFailed || m_formEnded) return false;
      m_formEnded = true;
      *piece = EditPiece{};
      piece->removed = true;
      piece->insert = m_form.OnEnd();
      return !piece->insert.empty();
    }
  }
}

// The edits are disjoint: a lift never reaches into the run (its opening
// and closing bytes are no lift's), and lifts inside the run go with it.
StreamPos EditWalker::NextEdit() {
  while (!m_lifts.empty() && m_lifts.front() < m_pos) m_lifts.pop_front();
  const StreamPos lift = m_lifts.empty() ? kNoPos : m_lifts.front();
  const StreamPos run = m_run.begin >= m_pos ? m_run.begin : kNoPos;
  return std::min(lift, run);
}

// The piece of the edit at m_pos that has been read.
void EditWalker::TakeEdit(EditPiece* piece) {
  *piece = EditPiece{};
  piece->removed = true;
  if (m_editEnd == kNoPos) {
    if (m_pos == m_run.begin) {
      m_editEnd = m_run.end;
    } else {
      m_editEnd = m_pos + m_scanner.LiftLength();
      piece->insert = m_form.OnLift();
    }
  }
  Take(std::min(m_editEnd, m_read), piece);
  if (m_pos == m_editEnd) m_editEnd = kNoPos;
}

// Kept bytes up to `limit`, but a run of 0xFF bytes, which are left out, is
// a piece of its own.
void EditWalker::TakeKept(StreamPos limit, EditPiece* piece) {
  *piece = EditPiece{};
  Take(limit, piece);
  const unsigned char* ff =
      static_cast<const unsigned char*>(std::memchr(piece->bytes, 0xFF, piece->size));
  if (ff == piece->bytes) {
    const std::size_t run =
        std::find_if(ff, ff + piece->size, [](unsigned char c) { return c != 0xFF; }) - ff;
    m_pos -= piece->size - run;
    piece->size = run;
    piece->removed = true;
    return;
  }
  if (ff) {
    const std::size_t before = static_cast<std::size_t>(ff - piece->bytes);
    m_pos -= piece->size - before;
    piece->size = before;
  }
  ApplyForm(piece);
}

// The kept bytes as the form takes them: as far as one step reaches.
void EditWalker::ApplyForm(EditPiece* piece) {
  const FormStep step = m_form.Step(piece->bytes, piece->size);
  m_pos -= piece->size - step.take;
  piece->size = step.take;
  piece->removed = step.removed;
  piece->insert = step.insert;
}

// The bytes from m_pos on, up to `to`, as far as they lie in one piece.
void EditWalker::Take(StreamPos to, EditPiece* piece) {
  bool first = true;
  m_bytes.ForEachPiece(m_pos, to, [&](const unsigned char* bytes, std::size_t count) {
    if (!first) return;
    first = false;
    piece->bytes = bytes;
    piece->size = count;
  });
  m_pos += piece->size;
}

bool EditWalker::Fill() {
  if (m_ended || m_readFailed) return false;
  if (m_haveBlock) m_bytes.KeepFrom(m_pos);
  std::size_t got = 0;
  if (!m_reader(m_buffer.data(), m_buffer.size(), &got)) {
    m_readFailed = true;
    return false;
  }
  if (got == 0) {
    if (m_mode == Mode::kEdits) m_scanner.Finish();
    m_ended = true;
    return true;  // what the end settled is still to be handed out
  }
  m_bytes.SetBlock(m_buffer.data(), got, m_read);
  m_haveBlock = true;
  m_read += got;
  if (m_mode == Mode::kEdits) m_scanner.Feed(m_buffer.data(), got);
  return true;
}

}  // namespace zarvel
