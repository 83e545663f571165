#include "zero_lift_hint.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "byte_search.h"

namespace zarvel {
namespace {

// Longer lines are cut: only their starts are looked at.
constexpr std::size_t kLineLimit = 256;

// What the lines show, each counted where a Z line follows it.
struct Signs {
  bool anyCrLf = false;
  bool anyLoneLf = false;
  bool g00zThenZ = false;    // "G00Z..." then a line starting with "Z", any line end
  bool g0zThenZ = false;     // "G0Z..." then "Z"
  bool spacedThenZ = false;  // "G00 Z..." or "G0 Z..." then "Z"
  std::string firstHeight;   // after the first "G00Z", up to its line end
  bool haveFirst = false;
  std::string otherHeight;  // of a "G00Z" line followed by "Z", not the first's
};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The lines are looked at one by one; a line is read for its G words only
// until the first "G00Z" was found, and after that only when a Z line
// follows it.
class LineSigns {
 public:
  // `crlf`: the line ended in CR LF; `ended`: in a line end at all. The
  // line's bytes stay as they are until the next call or KeepPrevious().
  void Line(std::string_view line, bool crlf, bool ended = true) {
    if (ended) (crlf ? m_signs.anyCrLf : m_signs.anyLoneLf) = true;
    if (!line.empty() && line.front() == 'Z' && m_havePrevious) {
      std::string_view height;
      NextIsZ(KindOf(m_previous, &height), height, m_previousCrLf);
    }
    if (!m_signs.haveFirst) {
      std::string_view height;
      if (KindOf(line, &height) == Kind::kG00Z) {
        m_signs.haveFirst = true;
        m_signs.firstHeight = height;
      }
    }
    m_previous = line;
    m_previousCrLf = crlf;
    m_havePrevious = true;
  }
  // The bytes of the last line are about to change: it keeps a copy.
  void KeepPrevious() {
    m_previousCopy.assign(m_previous);
    m_previous = m_previousCopy;
  }
  const Signs& Result() const { return m_signs; }
  // Only a Z line and the line before it can still change the result: the
  // first "G00Z" was found, and a CR LF (so lone LFs no longer count).
  bool OnlyZLinesCount() const { return m_signs.haveFirst && m_signs.anyCrLf; }
  // Nothing read later changes the result: a lift to another height was
  // found, which only lines in LF alone would come before.
  bool Settled() const { return m_signs.anyCrLf && !m_signs.otherHeight.empty(); }

 private:
  enum class Kind { kOther, kG00Z, kG0Z, kSpaced };

  // One pass over the line's G words: the first "G00Z" decides (its height
  // to *height), else any "G0Z", else any "G00 Z" or "G0 Z".
  static Kind KindOf(std::string_view line, std::string_view* height) {
    Kind found = Kind::kOther;
    for (std::size_t at = line.find('G'); at != std::string_view::npos;
         at = line.find('G', at + 1)) {
      const std::string_view from = line.substr(at);
      if (StartsWith(from, "G00Z")) {
        *height = from.substr(4);
        return Kind::kG00Z;
      }
      if (StartsWith(from, "G0Z")) {
        found = Kind::kG0Z;
      } else if (found == Kind::kOther && (StartsWith(from, "G00 Z") || StartsWith(from, "G0 Z"))) {
        found = Kind::kSpaced;
      }
    }
    return found;
  }

  // A Z line follows a line of this kind.
  void NextIsZ(Kind previous, std::string_view height, bool previousCrLf) {
    switch (previous) {
      case Kind::kG00Z:
        m_signs.g00zThenZ = true;
        if (previousCrLf && height != m_signs.firstHeight && m_signs.otherHeight.empty()) {
          m_signs.otherHeight = height;
        }
        break;
      case Kind::kG0Z:
        m_signs.g0zThenZ = true;
        break;
      case Kind::kSpaced:
        m_signs.spacedThenZ = true;
        break;
      case Kind::kOther:
        break;
    }
  }

  Signs m_signs;
  std::string_view m_previous;  // the line before, not yet looked at
  std::string m_previousCopy;
  bool m_previousCrLf = false;
  bool m_havePrevious = false;
};

ZeroLiftHint Explain(const Signs& signs) {
  ZeroLiftHint hint;
  if (signs.g00zThenZ && signs.anyLoneLf && !signs.anyCrLf) {
    hint.kind = ZeroLiftHint::kLoneLf;
  } else if (signs.g00zThenZ && !signs.otherHeight.empty()) {
    hint.kind = ZeroLiftHint::kOtherHeight;
    hint.firstHeight = signs.firstHeight;
    hint.liftHeight = signs.otherHeight;
  } else if (signs.g0zThenZ) {
    hint.kind = ZeroLiftHint::kG0Z;
  } else if (signs.spacedThenZ) {
    hint.kind = ZeroLiftHint::kBlank;
  }
  return hint;
}

// The last LF in [p, end), or null; lines are short, so it is near `end`.
const char* LastLf(const char* p, const char* end) {
  while (end > p) {
    if (*--end == '\n') return end;
  }
  return nullptr;
}

// From `p`, a line start: where no line up to the last LF before `end`
// starts with "Z", only the last of those lines is taken (as the line before
// the next one); the rest is looked at line by line from the returned
// position. Otherwise *zLine is where the first Z line starts.
template <typename Take>
const char* SkipToLastLine(const char* p, const char* end, Take& take, const char** zLine) {
  const char* const lastLf = LastLf(p, end);
  if (lastLf == nullptr) return p;
  if (*p == 'Z') {
    *zLine = p;
    return p;
  }
  const auto* zStart = reinterpret_cast<const unsigned char*>("\nZ");
  if (const auto* found =
          FindBytes(reinterpret_cast<const unsigned char*>(p),
                    reinterpret_cast<const unsigned char*>(lastLf + 1), zStart, 2)) {
    *zLine = reinterpret_cast<const char*>(found) + 1;
    return p;
  }
  const char* const before = LastLf(p, lastLf);
  const char* const lastLine = before != nullptr ? before + 1 : p;
  take(std::string_view(lastLine,
                        std::min(static_cast<std::size_t>(lastLf - lastLine), kLineLimit)));
  return lastLf + 1;
}

// Looks at the lines of the block [p, end). `carried` holds the first
// kLineLimit bytes of a line that began in a block before; a line that ends
// in the block it began in is looked at where it stands.
void LookAtBlock(const char* p, const char* const end, LineSigns& signs, std::string& carried) {
  const auto take = [&signs](std::string_view line) {
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    signs.Line(line, crlf);
  };
  const char* zLine = nullptr;  // a Z line found ahead: lines up to it are looked at
  while (p < end) {
    if (carried.empty() && (zLine == nullptr || p > zLine) && signs.OnlyZLinesCount()) {
      p = SkipToLastLine(p, end, take, &zLine);
    }
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* const stop = lf != nullptr ? lf : end;
    const auto length = static_cast<std::size_t>(stop - p);
    if (carried.empty() && lf != nullptr) {
      take(std::string_view(p, std::min(length, kLineLimit)));
    } else {
      carried.append(p, std::min(length, kLineLimit - std::min(kLineLimit, carried.size())));
      if (lf != nullptr) {
        take(carried);
        signs.KeepPrevious();
        carried.clear();
      }
    }
    p = lf != nullptr ? lf + 1 : end;
  }
}

}  // namespace

ZeroLiftHint FindZeroLiftHint(const ReadFn& read) {
  LineSigns signs;
  std::vector<unsigned char> buffer(kStreamBlock);
  std::string carried;  // the start of a line that began in a block before
  while (!signs.Settled()) {
    std::size_t got = 0;
    if (!read(buffer.data(), buffer.size(), &got)) return ZeroLiftHint();
    if (got == 0) break;
    const char* p = reinterpret_cast<const char*>(buffer.data());
    LookAtBlock(p, p + got, signs, carried);
    signs.KeepPrevious();  // the buffer is read into again
  }
  if (!carried.empty()) signs.Line(carried, false, false);
  return Explain(signs.Result());
}

}  // namespace zarvel
