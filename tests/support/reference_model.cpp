/*
 * Computes the expected outcome of analysing and converting an NC program by plain string
 * searches. Analyse derives the lift pattern from the program's first G00Z; Convert marks a
 * working copy in place, lifts first and then the tool-parameter run, and compacts it. Marking
 * keeps the length, so the recorded lift positions stay valid until compaction, which drops the
 * 0xFF bytes and writes the surviving lift apostrophes in the chosen form. State passes through
 * arguments and results alone.
 */
#include "reference_model.h"

#include <algorithm>

#include "zarvel_texts.h"

namespace zarvel::test::model {
namespace {

// Bytes of this value that the program itself holds are dropped by Compact too, for nothing tells
// them from marks.
const char kMark = '\xFF';

// The Z that opens the next line belongs to the pattern. Seven bytes surround the height, so a
// height longer than 253 bytes gives a pattern that Find refuses, and such a program counts no
// lifts.
std::string LiftPattern(const std::string& safeHeight) {
  return "G00Z" + safeHeight + "\r\nZ";
}

// 2 for CR LF at `p`, 1 for a lone CR or LF, 0 otherwise.
std::size_t LineEndAt(const std::string& data, std::size_t p) {
  if (p < data.size() && data[p] == '\r') {
    if (p + 1 < data.size() && data[p + 1] == '\n') return 2;
    return 1;
  }
  if (p < data.size() && data[p] == '\n') return 1;
  return 0;
}

}  // namespace

std::size_t Find(const std::string& data, const std::string& pattern, std::size_t start) {
  if (pattern.empty() || pattern.size() > kMaxPattern) return kNotFound;
  for (std::size_t p = start; p < data.size() && p + pattern.size() <= data.size(); ++p) {
    std::size_t i = 0;
    while (i < pattern.size() && data[p + i] == pattern[i]) ++i;
    if (i == pattern.size()) return p;
  }
  return kNotFound;
}

Analysis Analyse(const std::string& program) {
  Analysis result;

  std::size_t s = Find(program, "T0 (", 0);
  if (s != kNotFound) {
    std::size_t e = Find(program, ")", s + 1);
    if (e != kNotFound) result.toolParam = program.substr(s, e - s + 1);
  }

  std::size_t g = Find(program, "G00Z", 0);
  if (g != kNotFound) {
    std::size_t t = Find(program, "\r\n", g + 4);
    if (t != kNotFound) result.safeHeight = program.substr(g + 4, t - (g + 4));
  }

  result.liftPattern = LiftPattern(result.safeHeight);
  std::size_t p = Find(program, result.liftPattern, 0);
  // The pattern has a single CR LF, right before its last byte, so two occurrences cannot overlap
  // and going on from p + 1 counts each one once.
  while (p != kNotFound) {
    result.liftCount++;
    p = Find(program, result.liftPattern, p + 1);
  }
  return result;
}

void MarkLifts(std::string& data, const std::string& pattern,
               const std::vector<std::uint32_t>& kept, std::vector<std::size_t>* removed) {
  std::size_t p = Find(data, pattern, 0);
  for (std::uint32_t ordinal = 0; p != kNotFound; ++ordinal) {
    // The ordinal also advances over lifts that stay: with three lifts and `kept` holding 1, the
    // lifts 0 and 2 are marked.
    if (std::find(kept.begin(), kept.end(), ordinal) == kept.end()) {
      if (removed) removed->push_back(p);
      // The Z of the next line is marked as well, so "G00Z50.", CR LF, "Z-1.5" compacts to
      // "'-1.5".
      data[p] = '\'';
      for (std::size_t i = 1; i < pattern.size(); ++i) data[p + i] = kMark;
    }
    p = Find(data, pattern, p + 1);
  }
}

bool MarkToolParam(std::string& data, bool* misplaced) {
  if (misplaced) *misplaced = false;
  std::size_t s = Find(data, "T0 (", 0);
  if (s == kNotFound) return false;
  std::size_t e = Find(data, ")", s);
  if (e == kNotFound) return false;
  // The first "T0 (" decides alone: when it is misplaced, a later one on a line of its own is not
  // tried.
  const bool startsLine = s == 0 || data[s - 1] == '\r' || data[s - 1] == '\n';
  const bool endsLine = e + 1 == data.size() || LineEndAt(data, e + 1) != 0;
  if (!startsLine || !endsLine) {
    if (misplaced) *misplaced = true;
    return false;
  }
  // For "T0 (D6)", CR LF, "G90", s is 0 and e is 6, so end is 7 + 2 = 9 and the G of "G90" is the
  // first byte left.
  std::size_t end = e + 1 + LineEndAt(data, e + 1);
  for (std::size_t i = s; i < end; ++i) data[i] = kMark;
  return true;
}

std::string Compact(const std::string& marked) {
  std::string out;
  for (char c : marked) {
    if (c != kMark) out += c;
  }
  return out;
}

namespace {

// The compacted program as the apostrophe form writes it, and where in it
// the apostrophes of removed lifts stand.
struct ApostropheForm {
  std::string text;
  std::vector<bool> lift;  // per byte of text
};

ApostropheForm CompactWithLifts(const std::string& marked, const std::vector<std::size_t>& lifts) {
  ApostropheForm out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == kMark) continue;
    out.text += marked[i];
    // An apostrophe of the program's own is told from a lift's by its position in the marked copy.
    // The binary search needs `lifts` ascending, as MarkLifts records them.
    const bool lift = marked[i] == '\'' && std::binary_search(lifts.begin(), lifts.end(), i);
    out.lift.push_back(lift);
  }
  return out;
}

// Deleted: each lift's apostrophe through the next LF; text before it on
// its line ends with a CR LF of its own.
std::string DeleteForm(const ApostropheForm& in) {
  std::string out;
  for (std::size_t i = 0; i < in.text.size();) {
    if (!in.lift[i]) {
      out += in.text[i++];
      continue;
    }
    // "X1'-1.5", CR LF, "Y2" becomes "X1", CR LF, "Y2": the lift's own line end goes with it, so
    // X1 needs a new one to stay apart from Y2.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    const std::size_t lineFeed = in.text.find('\n', i);
    i = lineFeed == std::string::npos ? in.text.size() : lineFeed + 1;
  }
  return out;
}

// In parentheses: from each lift to its line's CR or LF, the text outside
// the line's own comments goes into parentheses; a ";" ends that.
std::string ParenForm(const ApostropheForm& in) {
  std::string out;
  const std::string& text = in.text;
  for (std::size_t i = 0; i < text.size();) {
    if (!in.lift[i]) {
      out += text[i++];
      continue;
    }
    // kOurs is inside a parenthesis opened here, kTheirs inside a comment of the line, kOutside
    // between the two. "'-1.5(a)X2" becomes "(-1.5)(a)(X2)", so parentheses never nest.
    enum { kOurs, kTheirs, kOutside } at = kOurs;
    out += '(';
    for (++i; i < text.size() && text[i] != '\r' && text[i] != '\n'; ++i) {
      const char c = text[i];
      if (in.lift[i]) {
        if (at == kOurs) out += ")(";
        if (at == kOutside) out += '(';
        if (at != kTheirs) at = kOurs;
        continue;
      }
      if (at == kTheirs) {
        out += c;
        if (c == ')') at = kOutside;
      } else if (c == ';') {
        break;  // the rest of the line is a comment as it stands
      } else if (c == '(') {
        out += at == kOurs ? ")(" : "(";
        at = kTheirs;
      } else if (c == ')') {
        // A stray ")" closes our open group; outside one it gets a "(" of its own, to stay
        // balanced.
        out += at == kOurs ? ")" : "()";
        at = kOutside;
      } else {
        if (at == kOutside) out += '(';
        out += c;
        at = kOurs;
      }
    }
    // After a ";" this closes the group before the semicolon is copied by the outer loop: "'1;x"
    // becomes "(1);x".
    if (at == kOurs) out += ')';
  }
  return out;
}

}  // namespace

std::string Compact(const std::string& marked, LiftForm form,
                    const std::vector<std::size_t>& lifts) {
  ApostropheForm apostrophe = CompactWithLifts(marked, lifts);
  switch (form) {
    case LiftForm::kApostrophe:
      return apostrophe.text;
    case LiftForm::kSemicolon:
      for (std::size_t i = 0; i < apostrophe.text.size(); ++i) {
        if (apostrophe.lift[i]) apostrophe.text[i] = ';';
      }
      return apostrophe.text;
    case LiftForm::kDelete:
      return DeleteForm(apostrophe);
    case LiftForm::kParen:
      return ParenForm(apostrophe);
  }
  return {};
}

Conversion Convert(const std::string& program, const Analysis& analysis, bool removeToolParam,
                   const std::string& path, const std::vector<std::uint32_t>& kept, LiftForm form) {
  Conversion result;
  result.workingCopy = program;
  result.program = program;
  bool marked = false;
  if (analysis.liftCount != 0) {
    MarkLifts(result.workingCopy, LiftPattern(analysis.safeHeight), kept, &result.lifts);
    // Holds when at least one lift was marked, provided `kept` has distinct ordinals below the
    // lift count.
    marked = analysis.liftCount > kept.size();
  } else {
    result.messages.push_back(texts::kNoLifts);
  }
  if (removeToolParam) {
    bool misplaced = false;
    if (MarkToolParam(result.workingCopy, &misplaced)) {
      marked = true;
    } else {
      result.messages.push_back(misplaced ? texts::kToolParamNotOwnLine : texts::kNoToolParam);
    }
  }
  result.compacted = Compact(result.workingCopy, form, result.lifts);
  // With nothing marked the program stays as it was, even where `compacted` differs from it
  // because the program held 0xFF bytes.
  if (marked) {
    result.written = true;
    result.program = result.compacted;
    std::string converted = std::string(texts::kConvertedBefore) + path + texts::kConvertedAfter;
    if (!kept.empty()) {
      converted += texts::kKeptBefore + std::to_string(kept.size()) + texts::kKeptAfter;
    }
    result.messages.push_back(converted);
  } else if (!kept.empty()) {
    result.messages.push_back(texts::kAllLiftsKept);
  }
  return result;
}

}  // namespace zarvel::test::model
