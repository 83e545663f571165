#include "nc_scanner.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zarvel {
namespace {

// Large blocks are scanned a slice at a time, so that the tool-parameter
// searches read bytes still in the cache and hold few lifts.
constexpr std::size_t kSlice = 1 << 20;

constexpr std::string_view kRapid = "G00Z";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kToolOpen = "T0 (";
constexpr std::string_view kToolClose = ")";
// The longest safe height whose lift pattern is not refused.
constexpr std::size_t kMaxSafeHeight = StreamFinder::kMaxPattern - 7;

void Append(std::string& text, const unsigned char* from, const unsigned char* to) {
  text.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
}

}  // namespace

std::size_t LineEndLength(const unsigned char* bytes, std::size_t available) {
  if (available == 0) return 0;
  if (bytes[0] == '\n') return 1;
  if (bytes[0] != '\r') return 0;
  return available >= 2 && bytes[1] == '\n' ? 2 : 1;
}

NcScanner::NcScanner(const ScanOptions& options, ScanSink* sink)
    : m_options(options),
      m_sink(sink),
      m_phase(options.findLifts ? LiftPhase::kSeekRapid : LiftPhase::kOff) {
  if (options.findLifts) m_finder.Reset(kRapid, 0);
  m_safeHeightEnded = !options.findLifts;
  m_textDone = !options.captureTexts;
  if (options.captureTexts) m_textOpen.Reset(kToolOpen, 0);
  if (options.findToolRun) m_run.open.Reset(kToolOpen, 0);
}

void NcScanner::Feed(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t take = std::min(size, kSlice);
    FeedSlice(data, take);
    data += take;
    size -= take;
  }
}

void NcScanner::FeedSlice(const unsigned char* data, std::size_t size) {
  const StreamPos offset = m_scanned;
  m_scanned += size;
  ScanLifts(data, size, offset);
  AdvanceToolSearch(data, size, offset);
  SeekMarkLine(data, size);
}

// Apostrophes are rare in a program, so memchr passes over most of a slice
// while it is still in the cache; the search ends at the first mark line.
void NcScanner::SeekMarkLine(const unsigned char* data, std::size_t size) {
  if (m_markLine || size == 0) return;
  const unsigned char* const end = data + size;
  for (const unsigned char* at = data; at < end; ++at) {
    at = static_cast<const unsigned char*>(
        std::memchr(at, '\'', static_cast<std::size_t>(end - at)));
    if (!at) break;
    const bool lineStart = at == data ? m_afterLineEnd : (at[-1] == '\n' || at[-1] == '\r');
    if (lineStart) {
      m_markLine = true;
      return;
    }
  }
  m_afterLineEnd = end[-1] == '\n' || end[-1] == '\r';
}

void NcScanner::Finish() {
  if (m_dataEnded) return;
  m_dataEnded = true;
  // No CR LF after the first "G00Z": the safe height is empty, and no lift
  // can follow, as every lift holds a CR LF after a "G00Z".
  if (!m_safeHeightEnded) m_safeHeight.clear();
  m_safeHeightEnded = true;
  m_fromRapid.clear();
  AdvanceToolSearch(nullptr, 0, m_scanned);
  if (!m_textDone) m_text.clear();
  m_textDone = true;
  if (RunSearchActive() && m_run.closeAt != kNoPos) ReportRun();
  m_finished = true;
  m_recentLifts.clear();
}

StreamPos NcScanner::Decided() const {
  if (m_finished) return m_scanned;
  return std::min(LiftsDecided(), RunDecided());
}

StreamPos NcScanner::OpenRunBegin() const {
  return RunSearchActive() && !m_run.misplaced ? m_run.begin : kNoPos;
}

StreamPos NcScanner::DecidedBeforeOpenRunEnd() const {
  const StreamPos close = m_run.closeAt != kNoPos ? m_run.closeAt : m_run.close.NextStart();
  return std::min(LiftsDecided(), close);
}

NcAnalysis NcScanner::Analysis() const {
  NcAnalysis analysis;
  analysis.toolParam = m_textDone ? m_text : std::string();
  analysis.safeHeight = m_safeHeightEnded ? m_safeHeight : std::string();
  analysis.liftCount = m_liftCount;
  analysis.looksConverted = m_markLine;
  return analysis;
}

// ---- Lifts ------------------------------------------------------------------

void NcScanner::ScanLifts(const unsigned char* data, std::size_t size, StreamPos offset) {
  if (m_phase == LiftPhase::kSeekRapid) SeekRapid(data, size, offset);
  if (m_phase == LiftPhase::kSeekLineEnd || (m_phase == LiftPhase::kNone && !m_safeHeightEnded)) {
    SeekLineEnd(data, size, offset);  // may start the lifts on this block
  } else if (m_phase == LiftPhase::kLifts) {
    FindLifts(data, size, offset);
  }
}

void NcScanner::SeekRapid(const unsigned char* data, std::size_t size, StreamPos offset) {
  m_finder.Feed(data, size, offset, [this](StreamPos pos) {
    m_rapid = pos;
    return false;
  });
  if (m_rapid == kNoPos) return;
  m_phase = LiftPhase::kSeekLineEnd;
  m_finder.Reset(kCrLf, m_rapid + kRapid.size());
  // A "G00Z" that began in an earlier block: its first bytes are known.
  m_fromRapid.assign(kRapid.begin(), kRapid.begin() + (std::max(m_rapid, offset) - m_rapid));
}

// The safe height runs from after the first "G00Z" to the next CR LF. The
// first lift can be no earlier than that "G00Z", so the bytes from there on
// are held until the CR LF is seen, or until the safe height is too long for
// a lift pattern.
void NcScanner::SeekLineEnd(const unsigned char* data, std::size_t size, StreamPos offset) {
  StreamPos lineEnd = kNoPos;
  m_finder.Feed(data, size, offset, [&lineEnd](StreamPos pos) {
    lineEnd = pos;
    return false;
  });
  const StreamPos textFrom = m_rapid + kRapid.size();
  const StreamPos end = offset + size;
  if (textFrom < end)
    Append(m_safeHeight, data + (std::max(textFrom, offset) - offset), data + size);
  if (lineEnd != kNoPos) {
    m_safeHeight.resize(static_cast<std::size_t>(lineEnd - textFrom));
    m_safeHeightEnded = true;
    if (m_phase == LiftPhase::kSeekLineEnd && m_safeHeight.size() <= kMaxSafeHeight) {
      StartLifts(data, size, offset);
    } else {
      m_phase = LiftPhase::kNone;
    }
    m_fromRapid.clear();
    return;
  }
  if (m_phase == LiftPhase::kSeekLineEnd && m_finder.NextStart() > textFrom + kMaxSafeHeight) {
    m_phase = LiftPhase::kNone;
    m_fromRapid.clear();
    // Without the texts, the safe height is of no further interest.
    if (!m_options.captureTexts) {
      m_safeHeightEnded = true;
      m_safeHeight.clear();
    }
  }
  if (m_phase == LiftPhase::kSeekLineEnd) {
    m_fromRapid.insert(m_fromRapid.end(), data + (std::max(m_rapid, offset) - offset), data + size);
  }
}

void NcScanner::StartLifts(const unsigned char* data, std::size_t size, StreamPos offset) {
  const std::string pattern = BuildLiftPattern(m_safeHeight);
  m_phase = LiftPhase::kLifts;
  m_liftLength = pattern.size();
  m_finder.Reset(pattern, m_rapid);
  if (!m_fromRapid.empty()) FindLifts(m_fromRapid.data(), m_fromRapid.size(), m_rapid);
  FindLifts(data, size, offset);
}

void NcScanner::FindLifts(const unsigned char* data, std::size_t size, StreamPos offset) {
  const bool track = RunSearchActive();
  const std::vector<std::uint32_t>& kept = m_options.keptLifts;
  m_finder.Feed(data, size, offset, [this, track, &kept](StreamPos pos) {
    const std::uint32_t ordinal = m_liftCount++;
    while (m_nextKept < kept.size() && kept[m_nextKept] < ordinal) ++m_nextKept;
    if (m_nextKept < kept.size() && kept[m_nextKept] == ordinal) {
      ++m_keptCount;
      if (m_sink) m_sink->OnKeptLift(pos);
      return true;
    }
    if (track) m_recentLifts.push_back({pos, pos + m_liftLength});
    if (m_sink) m_sink->OnLift(pos);
    return true;
  });
}

StreamPos NcScanner::LiftsDecided() const {
  if (m_dataEnded) return m_scanned;
  switch (m_phase) {
    case LiftPhase::kSeekRapid:  // no lift can start before the first "G00Z"
    case LiftPhase::kLifts:
      return std::min(m_finder.NextStart(), m_scanned);
    case LiftPhase::kSeekLineEnd:
      return m_rapid;
    default:
      return m_scanned;
  }
}

// ---- Tool parameter ---------------------------------------------------------

bool NcScanner::ToolSearchActive() const {
  return !m_textDone || RunSearchActive();
}

bool NcScanner::RunSearchActive() const {
  return m_options.findToolRun && !m_run.reported && !m_finished;
}

// Hands the tool searches the bytes whose lifts have all been reported.
void NcScanner::AdvanceToolSearch(const unsigned char* data, std::size_t size, StreamPos offset) {
  m_toolBytes.SetBlock(data, size, offset);
  const StreamPos decided = ToolSearchActive() ? LiftsDecided() : m_scanned;
  StreamPos pos = m_toolPos;
  m_toolBytes.ForEachPiece(m_toolPos, decided,
                           [this, &pos](const unsigned char* bytes, std::size_t count) {
                             if (ToolSearchActive()) ScanTools(bytes, count, pos);
                             pos += count;
                           });
  m_toolBytes.KeepFrom(decided);
  m_toolPos = decided;
}

void NcScanner::ScanTools(const unsigned char* data, std::size_t size, StreamPos offset) {
  if (!m_textDone) ScanText(data, size, offset);
  if (RunSearchActive()) ScanRun(data, size, offset);
}

// The analysis text: the first "T0 (" through the first ")" after it.
void NcScanner::ScanText(const unsigned char* data, std::size_t size, StreamPos offset) {
  if (m_textBegin == kNoPos) {
    m_textOpen.Feed(data, size, offset, [this](StreamPos pos) {
      m_textBegin = pos;
      return false;
    });
    if (m_textBegin == kNoPos) return;
    m_text.assign(kToolOpen);
    m_textClose.Reset(kToolClose, m_textBegin + kToolOpen.size());
  }
  StreamPos close = kNoPos;
  m_textClose.Feed(data, size, offset, [&close](StreamPos pos) {
    close = pos;
    return false;
  });
  const StreamPos from = std::max(m_textBegin + kToolOpen.size(), offset);
  const StreamPos to = close == kNoPos ? offset + size : close + 1;
  if (from < to) Append(m_text, data + (from - offset), data + (to - offset));
  m_textDone = close != kNoPos;
}

void NcScanner::FindUncovered(StreamFinder& finder, std::size_t length, const unsigned char* data,
                              std::size_t size, StreamPos offset, StreamPos* found) {
  finder.Feed(data, size, offset, [this, length, found](StreamPos pos) {
    if (Covered(pos, length)) return true;
    *found = pos;
    return false;
  });
}

// The conversion's run, in the program with its removed lifts marked: the
// bytes of a marked lift match neither "T0 (" nor ")".
void NcScanner::ScanRun(const unsigned char* data, std::size_t size, StreamPos offset) {
  if (m_run.begin == kNoPos) {
    FindUncovered(m_run.open, kToolOpen.size(), data, size, offset, &m_run.begin);
    if (m_run.begin == kNoPos) {
      RememberRunBytes(data, size, offset);
      return ForgetLiftsBefore(m_run.open.NextStart());
    }
    SettleRunStart(data, size, offset);
    m_run.close.Reset(kToolClose, m_run.begin + kToolOpen.size());
  }
  if (m_run.closeAt == kNoPos) {
    FindUncovered(m_run.close, kToolClose.size(), data, size, offset, &m_run.closeAt);
    if (m_run.closeAt == kNoPos) return ForgetLiftsBefore(m_run.close.NextStart());
    m_recentLifts.clear();
  }
  TakeLineEnd(data, size, offset);
}

// The up to two bytes after ")" that make its line end.
void NcScanner::TakeLineEnd(const unsigned char* data, std::size_t size, StreamPos offset) {
  while (m_run.afterCloseSeen < 2) {
    const StreamPos pos = m_run.closeAt + 1 + m_run.afterCloseSeen;
    if (pos >= offset + size) return;
    m_run.afterClose[m_run.afterCloseSeen++] = data[pos - offset];
    if (m_run.afterClose[0] != '\r') break;  // settled by one byte
  }
  ReportRun();
}

// The bytes before the run's "T0 (" are those of this piece or the last ones
// of the pieces before: a "T0 (" starts at most 3 bytes before this piece.
void NcScanner::SettleRunStart(const unsigned char* data, std::size_t size, StreamPos offset) {
  if (m_run.begin == 0) return;
  const StreamPos before = m_run.begin - 1;
  unsigned char byte = 0;
  if (before >= offset && before < offset + size) {
    byte = data[before - offset];
  } else if (before < m_run.beforeEnd && m_run.beforeEnd - before <= sizeof m_run.before) {
    byte = m_run.before[sizeof m_run.before - (m_run.beforeEnd - before)];
  }
  m_run.misplaced = byte != '\r' && byte != '\n';
}

void NcScanner::RememberRunBytes(const unsigned char* data, std::size_t size, StreamPos offset) {
  constexpr std::size_t kKept = sizeof m_run.before;
  const std::size_t take = std::min(size, kKept);
  std::memmove(m_run.before, m_run.before + take, kKept - take);
  std::memcpy(m_run.before + kKept - take, data + size - take, take);
  m_run.beforeEnd = offset + size;
}

// At the end of the data no byte follows the ")": that ends its line too.
void NcScanner::ReportRun() {
  const std::size_t lineEnd = LineEndLength(m_run.afterClose, m_run.afterCloseSeen);
  const bool dataEnded = m_run.afterCloseSeen == 0;
  m_run.misplaced = m_run.misplaced || (lineEnd == 0 && !dataEnded);
  m_run.reported = true;
  m_recentLifts.clear();
  if (m_sink && !m_run.misplaced) m_sink->OnToolRun(m_run.begin, m_run.closeAt + 1 + lineEnd);
}

bool NcScanner::Covered(StreamPos pos, std::size_t length) {
  ForgetLiftsBefore(pos);
  return !m_recentLifts.empty() && m_recentLifts.front().begin < pos + length;
}

void NcScanner::ForgetLiftsBefore(StreamPos pos) {
  while (!m_recentLifts.empty() && m_recentLifts.front().end <= pos) m_recentLifts.pop_front();
}

StreamPos NcScanner::RunDecided() const {
  // A misplaced run is not removed: none of its bytes wait for its end.
  if (!RunSearchActive() || m_run.misplaced) return kNoPos;
  return m_run.begin == kNoPos ? m_run.open.NextStart() : m_run.begin;
}

}  // namespace zarvel
