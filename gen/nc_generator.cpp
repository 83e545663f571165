/*
 * Builds an NC program from seeded random blocks between a fixed head and end, and hands it to a
 * sink in large pieces. Each block is drafted with copies of the position and the counter, and is
 * taken over only if it still fits together with the end; the first one that does not fit closes
 * the program. The counter sees the same lines that go into the text, head and end included, so
 * the statistics need no second pass. GenerateNcFile supplies a sink that writes to a file and
 * turns failures into messages.
 */
#include "nc_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gcode_text.h"
#include "split_mix_random.h"

namespace zarvel::bench {
namespace {

constexpr char kSafeHeight[] = "50.";
// Must match kSafeHeight, which is reported as the safe height, and be written exactly so, since
// lifts are found by comparing whole lines with it.
constexpr char kSafeRapid[] = "G00Z50.";
constexpr std::size_t kFlushSize = 1 << 20;

// "T0 (D6R0.5 平底刀 直径6. 刃长20. 粗加工)" in GBK.
constexpr char kToolComment[] =
    "T0 (D6R0.5 \xC6\xBD\xB5\xD7\xB5\xB6 \xD6\xB1\xBE\xB6"
    "6. \xC8\xD0\xB3\xA4"
    "20. \xB4\xD6\xBC\xD3\xB9\xA4)";
// "(安全高度 50.)" in GBK.
constexpr char kSafeHeightComment[] = "(\xB0\xB2\xC8\xAB\xB8\xDF\xB6\xC8 50.)";

// The last line moves to X0 Y0, where GenerateNcProgram starts its position. The safe rapid here
// is followed by the spindle start, so it is no lift.
constexpr const char* kHead[] = {
    "%",        "O0001",     kToolComment, "G90G54G17G40G49", kSafeHeightComment,
    kSafeRapid, "S12000M03", "G00X0.Y0.",
};
constexpr const char* kEnd[] = {kSafeRapid, "M05", "M30", "%"};

using Random = SplitMixRandom;

// Counts lifts line by line, the way the program defines them.
class LiftCounter {
 public:
  // "G00Z50." followed by "Z2." counts one lift; with "G00X1.Y2." in between it counts none.
  void See(std::string_view line) {
    if (m_afterSafeRapid && !line.empty() && line[0] == 'Z') ++m_lifts;
    m_afterSafeRapid = line == kSafeRapid;
    ++m_lines;
  }
  std::uint64_t Lifts() const { return m_lifts; }
  std::uint64_t Lines() const { return m_lines; }

 private:
  bool m_afterSafeRapid = false;
  std::uint64_t m_lifts = 0;
  std::uint64_t m_lines = 0;
};

// One block of the program: a retract, the way back down and some cutting.
class BlockWriter {
 public:
  BlockWriter(Random& random, LiftCounter& counter, std::string& text)
      : m_random(random), m_counter(counter), m_text(text) {}

  void Write(std::int32_t* x, std::int32_t* y) {
    // Kinds below 80 are lifts, 80 to 91 travel at the safe height, the rest retract low. Only the
    // first has the safe rapid directly before "Z2.".
    const int kind = m_random.Between(0, 99);
    if (kind < 80) {
      Line(kSafeRapid);  // a lift: straight back down in place
    } else if (kind < 92) {
      Line(kSafeRapid);  // over to the next start at the safe height
      *x = Wander(*x, 40000);
      *y = Wander(*y, 40000);
      Line(Rapid(*x, *y));
    } else {
      Line(m_random.Chance(50) ? "G00Z5." : "G00Z10.");  // a low retract
    }
    Line("Z2.");
    Plunge();
    const int cuts = m_random.Between(2, 7);
    for (int i = 0; i < cuts; ++i) Cut(x, y, i == 0);
  }

 private:
  void Line(std::string_view line) {
    m_counter.See(line);
    m_text += line;
    EndLine(m_text);
  }

  std::int32_t Wander(std::int32_t value, std::int32_t step) {
    // A value past the limit is mirrored back: 149000 + 5000 gives 154000, then 146000. One
    // mirroring is enough because the steps used are far smaller than the range of 300000.
    value += m_random.Between(-step, step);
    if (value > 150000) value = 150000 - (value - 150000);
    if (value < -150000) value = -150000 - (value + 150000);
    return value;
  }

  std::string Rapid(std::int32_t x, std::int32_t y) {
    std::string line = "G00";
    AppendAxis(line, 'X', x);
    AppendAxis(line, 'Y', y);
    return line;
  }

  void Plunge() {
    std::string line = "G01";
    // Depths are multiples of 50 micrometres: a draw of 3 gives -150, written as Z-0.15.
    AppendAxis(line, 'Z', -m_random.Between(1, 40) * 50);
    line += "F300.";
    Line(line);
  }

  void Cut(std::int32_t* x, std::int32_t* y, bool first) {
    const int kind = m_random.Between(0, 99);
    *x = Wander(*x, 8000);
    *y = Wander(*y, 8000);
    std::string line;
    if (kind < 10) {
      line = "G02";
    } else if (kind < 20) {
      line = "G03";
    }
    if (kind < 95) AppendAxis(line, 'X', *x);
    AppendAxis(line, 'Y', *y);
    if (kind < 20) {
      AppendAxis(line, 'I', m_random.Between(-5000, 5000));
      AppendAxis(line, 'J', m_random.Between(-5000, 5000));
    } else if (kind < 35) {
      AppendAxis(line, 'Z', -m_random.Between(1, 40) * 50);
    }
    // The first cut replaces the plunge's feed; later lines leave it out because a feed stays in
    // force.
    if (first) line += "F1500.";
    Line(line);
  }

  Random& m_random;
  LiftCounter& m_counter;
  std::string& m_text;
};

template <std::size_t N>
std::string JoinLines(const char* const (&lines)[N]) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    EndLine(text);
  }
  return text;
}

template <std::size_t N>
void CountLines(const char* const (&lines)[N], LiftCounter& counter) {
  for (const char* line : lines) counter.See(line);
}

}  // namespace

bool GenerateNcProgram(const NcGenOptions& options, const NcSink& sink, NcGenStats* stats) {
  LiftCounter counter;
  CountLines(kHead, counter);
  std::string text = JoinLines(kHead);
  const std::string end = JoinLines(kEnd);
  // A limit too small for head and end fails before the sink gets anything.
  if (text.size() + end.size() > options.maxBytes) return false;

  Random random(options.seed);
  std::uint64_t written = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string block;
  for (;;) {
    block.clear();
    // The draft works on copies, so a block that is dropped leaves no trace in the counts or the
    // position.
    LiftCounter blockCounter = counter;
    std::int32_t blockX = x;
    std::int32_t blockY = y;
    BlockWriter(random, blockCounter, block).Write(&blockX, &blockY);
    // The end is counted in for every block, so there is room for it whenever the loop stops.
    if (written + text.size() + block.size() + end.size() > options.maxBytes) break;
    text += block;
    counter = blockCounter;
    x = blockX;
    y = blockY;
    // Whole blocks are added before this test, so a piece may be somewhat larger than kFlushSize.
    if (text.size() >= kFlushSize) {
      if (!sink(text)) return false;
      written += text.size();
      text.clear();
    }
  }
  CountLines(kEnd, counter);
  text += end;
  if (!sink(text)) return false;
  // `written` lacks the last piece, which is still in `text`.
  stats->bytes = written + text.size();
  stats->lines = counter.Lines();
  stats->lifts = counter.Lifts();
  stats->safeHeight = kSafeHeight;
  return true;
}

bool GenerateNcFile(const std::string& path, const NcGenOptions& options, NcGenStats* stats,
                    std::string* error) {
  // Binary mode keeps "\r\n" and the byte count as generated. The pointer closes the file on the
  // early returns.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  int writeError = 0;
  const auto sink = [&file, &writeError](std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size()) return true;
    // Saved at once, before another call can change errno. Still 0 after a failure, it points to
    // the size limit as the cause.
    writeError = errno;
    return false;
  };
  if (!GenerateNcProgram(options, sink, stats)) {
    *error =
        path + ": " + (writeError ? std::strerror(writeError) : "the size cannot hold a program");
    return false;
  }
  // Buffered bytes may fail to reach the file only at closing, so the file is released and closed
  // by hand to see the result.
  if (std::fclose(file.release()) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zarvel::bench
