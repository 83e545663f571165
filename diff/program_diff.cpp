#include "program_diff.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "diff_layout.h"
#include "edit_walker.h"
#include "nc_scanner.h"

namespace zarvel {
namespace {

constexpr char kNoNewline[] = "\n\\ No newline at end of file\n";

// Buffers the diff and hands it on in large writes.
class DiffOutput {
 public:
  explicit DiffOutput(const WriteFn& write) : m_write(write) { m_buffer.reserve(kCapacity); }

  void Put(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      if (m_buffer.size() == kCapacity) Flush();
      const std::size_t take = std::min(size, kCapacity - m_buffer.size());
      m_buffer.insert(m_buffer.end(), bytes, bytes + take);
      bytes += take;
      size -= take;
    }
  }
  void Put(const std::string& text) { Put(text.data(), text.size()); }

  bool Flush() {
    if (m_ok && !m_buffer.empty()) {
      m_ok = m_write(reinterpret_cast<const unsigned char*>(m_buffer.data()), m_buffer.size());
    }
    m_buffer.clear();
    return m_ok;
  }
  bool Ok() const { return m_ok; }

 private:
  static constexpr std::size_t kCapacity = 64 << 10;
  const WriteFn& m_write;
  std::vector<char> m_buffer;
  bool m_ok = true;
};

// The lines of the program, or of its result, one after another.
class LineCursor {
 public:
  LineCursor(EditWalker& walker, bool result) : m_walker(walker), m_result(result) {}

  // Passes over the lines before `line` (1-based). False when the text
  // ended first.
  bool SkipTo(std::uint64_t line) {
    while (m_line < line) {
      if (m_size == 0 && !Fetch()) return false;
      const void* lineFeed = std::memchr(m_bytes, '\n', m_size);
      const std::size_t take =
          lineFeed
              ? static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - m_bytes) + 1
              : m_size;
      Consume(take);
      if (lineFeed) ++m_line;
    }
    return true;
  }

  // Writes the next line after `mark`, and says so when the text ends
  // without an LF. False when there is no next line.
  bool WriteLine(char mark, DiffOutput& out) {
    bool any = false;
    for (;;) {
      if (m_size == 0 && !Fetch()) {
        if (!any) return false;
        out.Put(kNoNewline, sizeof kNoNewline - 1);
        ++m_line;
        return true;
      }
      if (!any) out.Put(&mark, 1);
      any = true;
      const void* lineFeed = std::memchr(m_bytes, '\n', m_size);
      const std::size_t take =
          lineFeed
              ? static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - m_bytes) + 1
              : m_size;
      out.Put(m_bytes, take);
      Consume(take);
      if (lineFeed) {
        ++m_line;
        return true;
      }
    }
  }

  std::uint64_t Line() const { return m_line; }

 private:
  // The next bytes of the text: of the program as it stands, or of the
  // result, where a lift's form and the bytes it writes stand in place of
  // what is left out.
  bool Fetch() {
    if (m_pendingSize > 0) {
      m_bytes = m_pending;
      m_size = m_pendingSize;
      m_pendingSize = 0;
      return true;
    }
    EditPiece piece;
    while (m_walker.Next(&piece)) {
      if (m_result) {
        const bool keeps = !piece.removed && piece.size > 0;
        if (piece.insert.empty() && !keeps) continue;
        if (!piece.insert.empty()) {
          if (keeps) {
            m_pending = piece.bytes;
            m_pendingSize = piece.size;
          }
          piece.bytes = reinterpret_cast<const unsigned char*>(piece.insert.data());
          piece.size = piece.insert.size();
        }
      }
      m_bytes = piece.bytes;
      m_size = piece.size;
      return true;
    }
    return false;
  }
  void Consume(std::size_t count) {
    m_bytes += count;
    m_size -= count;
  }

  EditWalker& m_walker;
  bool m_result;
  const unsigned char* m_bytes = nullptr;
  std::size_t m_size = 0;
  const unsigned char* m_pending = nullptr;  // kept bytes after the insert just fetched
  std::size_t m_pendingSize = 0;
  std::uint64_t m_line = 1;  // the line the cursor stands at the start of
};

bool ScanWhole(const ReadFn& read, const DiffOptions& options, ProgramDiff* result, ToolRun* run) {
  ScanOptions scan;
  scan.findToolRun = options.removeToolParam;
  scan.keptLifts = options.keptLifts;
  ToolRunCatcher catcher;
  NcScanner scanner(scan, &catcher);
  std::uint64_t bytesRead = 0;
  const bool readOk = ReadBlocks(read, options.blockSize, &bytesRead,
                                 [&](const unsigned char* block, std::size_t size) {
                                   scanner.Feed(block, size);
                                   return true;
                                 });
  if (!readOk) return false;
  scanner.Finish();
  result->analysis = scanner.Analysis();
  result->toolParamRemoved = scanner.FoundToolRun();
  result->toolParamMisplaced = scanner.FoundMisplacedToolRun();
  result->liftsKept = scanner.KeptLiftCount();
  result->bytesRead = scanner.Scanned();
  *run = catcher.Run();
  return true;
}

std::string Range(std::uint64_t first, std::uint64_t count) {
  // An empty range is named by the line before it, as diff does.
  if (count == 0) return std::to_string(first - 1) + ",0";
  if (count == 1) return std::to_string(first);
  return std::to_string(first) + "," + std::to_string(count);
}

// The readings that write the diff, side by side.
struct Readings {
  EditWalker layout;
  EditWalker changes;
  EditWalker original;
  EditWalker result;

  bool Failed() const {
    return layout.ReadFailed() || changes.ReadFailed() || original.ReadFailed() ||
           result.ReadFailed();
  }
};

// The changes in the order the hunks reach them.
class ChangeQueue {
 public:
  explicit ChangeQueue(EditWalker& walker) : m_finder(walker) {}
  // The change that `line` is in, or the first after it; none (nullptr)
  // when no change follows.
  const DiffChange* At(std::uint64_t line) {
    while (m_have && m_change.oldEnd <= line) m_have = m_finder.Next(&m_change);
    return m_have ? &m_change : nullptr;
  }

 private:
  ChangeFinder m_finder;
  DiffChange m_change;
  bool m_have = true;  // m_change, all zero at first, is passed at once
};

// Writes one hunk: its lines of the program, and after each change the
// result's lines for it. False when a reading ran short of a line.
bool WriteHunk(const DiffHunk& hunk, ChangeQueue& changes, LineCursor& original, LineCursor& result,
               DiffOutput& out) {
  out.Put("@@ -" + Range(hunk.oldFirst, hunk.oldCount) + " +" +
          Range(hunk.newFirst, hunk.newCount) + " @@\n");
  if (!original.SkipTo(hunk.oldFirst)) return false;
  for (std::uint64_t line = hunk.oldFirst; line < hunk.oldFirst + hunk.oldCount; ++line) {
    const DiffChange* change = changes.At(line);
    const bool changed = change && change->oldFirst <= line;
    if (!original.WriteLine(changed ? '-' : ' ', out)) return false;
    if (!changed || line + 1 != change->oldEnd) continue;
    if (!result.SkipTo(change->newFirst)) return false;
    while (result.Line() < change->newEnd) {
      if (!result.WriteLine('+', out)) return false;
    }
  }
  return true;
}

bool WriteDiff(Readings& readings, const DiffOptions& options, DiffOutput& out) {
  HunkLayout layout(readings.layout);
  ChangeQueue changes(readings.changes);
  LineCursor original(readings.original, false);
  LineCursor result(readings.result, true);
  DiffHunk hunk;
  out.Put("--- " + options.oldLabel + "\n+++ " + options.newLabel + "\n");
  while (layout.Next(&hunk)) {
    if (!WriteHunk(hunk, changes, original, result, out) || !out.Ok()) return false;
  }
  return !readings.Failed();
}

}  // namespace

bool StreamDiff(const OpenProgramFn& open, const WriteFn& write, const DiffOptions& options,
                ProgramDiff* result) {
  *result = ProgramDiff();
  result->failure = StreamFailure::kRead;
  ToolRun run;
  const ReadFn first = open();
  if (!first || !ScanWhole(first, options, result, &run)) return false;
  result->failure = StreamFailure::kNone;
  if (!result->Changed()) return true;

  std::vector<ReadFn> reads;
  for (int i = 0; i < 4; ++i) {
    reads.push_back(open());
    if (!reads.back()) {
      result->failure = StreamFailure::kRead;
      return false;
    }
  }
  using Mode = EditWalker::Mode;
  const std::vector<std::uint32_t>& kept = options.keptLifts;
  const LiftForm form = options.form;
  Readings readings{{reads[0], Mode::kEdits, run, options.blockSize, kept, form},
                    {reads[1], Mode::kEdits, run, options.blockSize, kept, form},
                    {reads[2], Mode::kRaw, run, options.blockSize, kept, form},
                    {reads[3], Mode::kEdits, run, options.blockSize, kept, form}};
  DiffOutput out(write);
  const bool written = WriteDiff(readings, options, out);
  const bool flushed = out.Flush();
  if (!flushed) {
    result->failure = StreamFailure::kWrite;
  } else if (!written) {
    result->failure = StreamFailure::kRead;
  }
  return result->failure == StreamFailure::kNone;
}

}  // namespace zarvel
