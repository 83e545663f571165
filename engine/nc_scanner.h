#pragma once

// The one definition of what the analysis and the conversion find in an NC
// program, for a program read a block at a time (blocks of any sizes) as well
// as for one mapped whole:
//
// - the tool-parameter text: the first "T0 (" through the first ")" after it;
// - the safe height: the bytes between the first "G00Z" and the next CR LF
//   (empty when no CR LF follows);
// - the lifts: every occurrence of "G00Z", the safe height, CR LF and "Z"
//   (none when that pattern is longer than StreamFinder::kMaxPattern);
// - the tool-parameter run the conversion removes, searched in the program
//   with its removed lifts marked: the first "T0 (" that no removed lift
//   covers, through the next ")" that no removed lift covers, and the line
//   end right after it (CR LF, a lone LF or a lone CR). It is removed only
//   when it stands on a line of its own: its "T0 (" at the start of the data
//   or right after a CR or LF, its ")" followed by a CR, an LF or the end of
//   the data. Otherwise it is misplaced: nothing of it is removed;
// - whether a line begins with an apostrophe (at the start of the data or
//   right after an LF or a CR): the mark a removed lift leaves.
//
// The conversion may keep some lifts (ScanOptions::keptLifts): those are
// counted and told to the sink apart (OnKeptLift), and the program is as if
// they were not marked.
//
// Lifts never overlap: a lift holds CR LF only at its end, so no lift can
// start within another. Every lift found is therefore also marked.
//
// Memory: a few hundred bytes of the program are held between blocks, plus
// the two analysis texts, which are kept whole as they are found.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "held_bytes.h"
#include "nc_analysis.h"
#include "stream_finder.h"

namespace zarvel {

struct ScanOptions {
  bool findLifts = true;     // the safe height and the lifts
  bool findToolRun = false;  // the conversion's tool-parameter run
  bool captureTexts = true;  // the analysis texts (tool parameter, safe height)
  // The lifts that stay in the program, by their 0-based ordinal, ascending:
  // never reported by OnLift, and no part of the marked program.
  std::vector<std::uint32_t> keptLifts;
};

// Receives what the scanner finds, front to back for each kind.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // A lift of NcScanner::LiftLength() bytes at `pos`, one that is not kept.
  virtual void OnLift(StreamPos pos) = 0;
  // The tool-parameter run [begin, end); reported once, at most.
  virtual void OnToolRun(StreamPos begin, StreamPos end) = 0;
  // A lift that ScanOptions::keptLifts keeps, at `pos`, in lift order with
  // the others.
  virtual void OnKeptLift(StreamPos /*pos*/) {}
};

// The tool-parameter run the conversion leaves out, [begin, end); none when
// begin is kNoPos.
struct ToolRun {
  StreamPos begin = kNoPos;
  StreamPos end = kNoPos;
};

// A sink that keeps the tool-parameter run and nothing else.
class ToolRunCatcher final : public ScanSink {
 public:
  void OnLift(StreamPos) override {}
  void OnToolRun(StreamPos begin, StreamPos end) override { m_run = {begin, end}; }
  const ToolRun& Run() const { return m_run; }

 private:
  ToolRun m_run;
};

// Where a scanner stands after the bytes it was fed, for those that follow
// it: taken after each slice, so that they may follow on another thread.
struct ScanProgress {
  StreamPos scanned = 0;                  // NcScanner::Scanned()
  StreamPos decided = 0;                  // NcScanner::Decided()
  StreamPos openRunBegin = kNoPos;        // NcScanner::OpenRunBegin()
  StreamPos decidedBeforeOpenRunEnd = 0;  // NcScanner::DecidedBeforeOpenRunEnd()
  std::size_t liftLength = 0;             // NcScanner::LiftLength()
};

class NcScanner {
 public:
  NcScanner(const ScanOptions& options, ScanSink* sink);

  // The next bytes of the program.
  void Feed(const unsigned char* data, std::size_t size);
  // The end of the program: settles what waited for more bytes.
  void Finish();

  // Bytes fed so far.
  StreamPos Scanned() const { return m_scanned; }
  // Every lift that starts before this position has been reported, and no
  // byte before it belongs to a tool-parameter run not yet reported.
  StreamPos Decided() const;

  // The first byte of a tool-parameter run whose end is still sought, or
  // kNoPos.
  StreamPos OpenRunBegin() const;
  // Every lift that starts before this position has been reported, and the
  // open run, if it is one, ends after it.
  StreamPos DecidedBeforeOpenRunEnd() const;

  // The length of every lift reported.
  std::size_t LiftLength() const { return m_liftLength; }
  // All of the above, as it is now.
  ScanProgress Progress() const {
    return {m_scanned, Decided(), OpenRunBegin(), DecidedBeforeOpenRunEnd(), m_liftLength};
  }
  // Every lift found, the kept ones included.
  std::uint32_t LiftCount() const { return m_liftCount; }
  // The lifts found that ScanOptions::keptLifts named.
  std::uint32_t KeptLiftCount() const { return m_keptCount; }
  // A tool-parameter run was found and reported (it stands on its own line).
  bool FoundToolRun() const { return m_run.reported && !m_run.misplaced; }
  // A whole tool-parameter run was found that does not stand on a line of
  // its own: it was not reported.
  bool FoundMisplacedToolRun() const { return m_run.reported && m_run.misplaced; }
  // The texts need ScanOptions::captureTexts; complete after Finish.
  NcAnalysis Analysis() const;

 private:
  enum class LiftPhase { kOff, kSeekRapid, kSeekLineEnd, kLifts, kNone };

  struct Lift {
    StreamPos begin;
    StreamPos end;
  };

  struct RunSearch {
    StreamFinder open;
    StreamFinder close;
    StreamPos begin = kNoPos;
    StreamPos closeAt = kNoPos;
    std::size_t afterCloseSeen = 0;  // the bytes after ")" looked at, up to 2
    unsigned char afterClose[2] = {0, 0};
    // Its "T0 (" does not start a line, or its ")" does not end one.
    bool misplaced = false;
    bool reported = false;  // settled: reported to the sink unless misplaced
    // The last bytes the search was handed before the current ones, for the
    // byte before a "T0 (" that began in an earlier piece.
    unsigned char before[4] = {0, 0, 0, 0};
    StreamPos beforeEnd = 0;
  };

  void FeedSlice(const unsigned char* data, std::size_t size);
  void SeekMarkLine(const unsigned char* data, std::size_t size);

  void ScanLifts(const unsigned char* data, std::size_t size, StreamPos offset);
  void SeekRapid(const unsigned char* data, std::size_t size, StreamPos offset);
  void SeekLineEnd(const unsigned char* data, std::size_t size, StreamPos offset);
  void StartLifts(const unsigned char* data, std::size_t size, StreamPos offset);
  void FindLifts(const unsigned char* data, std::size_t size, StreamPos offset);
  StreamPos LiftsDecided() const;

  bool ToolSearchActive() const;
  bool RunSearchActive() const;
  void AdvanceToolSearch(const unsigned char* data, std::size_t size, StreamPos offset);
  void ScanTools(const unsigned char* data, std::size_t size, StreamPos offset);
  void ScanText(const unsigned char* data, std::size_t size, StreamPos offset);
  void ScanRun(const unsigned char* data, std::size_t size, StreamPos offset);
  void TakeLineEnd(const unsigned char* data, std::size_t size, StreamPos offset);
  void ReportRun();
  void SettleRunStart(const unsigned char* data, std::size_t size, StreamPos offset);
  void RememberRunBytes(const unsigned char* data, std::size_t size, StreamPos offset);
  bool Covered(StreamPos pos, std::size_t length);
  // Feeds `finder` and puts in *found its first match of `length` bytes that
  // no lift covers.
  void FindUncovered(StreamFinder& finder, std::size_t length, const unsigned char* data,
                     std::size_t size, StreamPos offset, StreamPos* found);
  void ForgetLiftsBefore(StreamPos pos);
  StreamPos RunDecided() const;

  ScanOptions m_options;
  ScanSink* m_sink;
  StreamPos m_scanned = 0;
  bool m_dataEnded = false;  // Finish was called
  bool m_finished = false;   // and has settled everything

  // The lifts: the first "G00Z", the CR LF after it, then the lift pattern.
  LiftPhase m_phase;
  StreamFinder m_finder;
  StreamPos m_rapid = kNoPos;
  std::vector<unsigned char> m_fromRapid;  // held while the CR LF is sought
  std::string m_safeHeight;
  bool m_safeHeightEnded = false;  // its CR LF found, or no longer sought
  std::size_t m_liftLength = 0;
  std::uint32_t m_liftCount = 0;
  std::uint32_t m_keptCount = 0;
  std::size_t m_nextKept = 0;      // in m_options.keptLifts
  std::deque<Lift> m_recentLifts;  // those the run search has still to pass

  // The tool-parameter searches run behind the lifts, over bytes whose lifts
  // are all known: those before m_toolPos; the rest are held.
  StreamPos m_toolPos = 0;
  HeldBytes m_toolBytes;
  StreamFinder m_textOpen;
  StreamFinder m_textClose;
  StreamPos m_textBegin = kNoPos;
  std::string m_text;
  bool m_textDone = false;
  RunSearch m_run;

  // A line that begins with an apostrophe: found, and whether the last byte
  // fed ends a line (true before the first).
  bool m_markLine = false;
  bool m_afterLineEnd = true;
};

// The length of the line end at `bytes`, of which `available` are known (at
// least 2, or all that is left of the data): 2 for CR LF, 1 for a lone LF or
// CR, 0 for anything else.
std::size_t LineEndLength(const unsigned char* bytes, std::size_t available);

}  // namespace zarvel
