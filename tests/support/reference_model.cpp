/*
 * Works out by plain scanning what a conversion should give. Analyse finds the tool comment, the
 * safe height and the lifts; Convert marks what is to go in a copy, byte for byte, and Compact
 * then drops the marks. Marking does not move any bytes, so positions stay valid until the
 * compaction.
 */
#include "reference_model.h"

#include <algorithm>

#include "zarvel_texts.h"

namespace zarvel::test::model {
namespace {

const char kMark = '\xFF';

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
  // The pattern must fit in whole before the end, so the inner loop needs no bounds check of its
  // own. A start beyond the data finds nothing.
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
    // Both ends are included: in "T0 (D6)" `s` is 0 and `e` is 6, which gives all 7 characters.
    if (e != kNotFound) result.toolParam = program.substr(s, e - s + 1);
  }

  std::size_t g = Find(program, "G00Z", 0);
  if (g != kNotFound) {
    std::size_t t = Find(program, "\r\n", g + 4);
    // The height ends at the first CR LF, so a lone CR or LF stays part of it. For "G00Z50.\r\n"
    // `t` is 7 and the height is the 3 characters from 4 on.
    if (t != kNotFound) result.safeHeight = program.substr(g + 4, t - (g + 4));
  }

  result.liftPattern = LiftPattern(result.safeHeight);
  std::size_t p = Find(program, result.liftPattern, 0);
  while (p != kNotFound) {
    result.liftCount++;
    // Lifts cannot overlap: the height stops before a CR LF, so the pattern holds that pair only
    // once, near its end.
    p = Find(program, result.liftPattern, p + 1);
  }
  return result;
}

void MarkLifts(std::string& data, const std::string& pattern,
               const std::vector<std::uint32_t>& kept) {
  std::size_t p = Find(data, pattern, 0);
  // Kept lifts count too, so ordinals refer to the unmarked program. With three lifts and `kept`
  // {1}, the first and third are marked.
  for (std::uint32_t ordinal = 0; p != kNotFound; ++ordinal) {
    if (std::find(kept.begin(), kept.end(), ordinal) == kept.end()) {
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
  // The test for position 0 comes first, so the byte before the data is never read. Only the first
  // "T0 (" is judged; a later one on its own line does not help.
  const bool startsLine = s == 0 || data[s - 1] == '\r' || data[s - 1] == '\n';
  const bool endsLine = e + 1 == data.size() || LineEndAt(data, e + 1) != 0;
  if (!startsLine || !endsLine) {
    if (misplaced) *misplaced = true;
    return false;
  }
  // For "T0 (D6)\r\n" `e` is 6 and the line end has 2 bytes, so `end` is 9 and the whole line
  // goes.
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

Conversion Convert(const std::string& program, const Analysis& analysis, bool removeToolParam,
                   const std::string& path, const std::vector<std::uint32_t>& kept) {
  Conversion result;
  result.workingCopy = program;
  result.program = program;
  bool marked = false;
  if (analysis.liftCount != 0) {
    MarkLifts(result.workingCopy, LiftPattern(analysis.safeHeight), kept);
    // When all lifts are kept nothing was marked, so this alone does not lead to a rewrite.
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
  if (marked) {
    result.written = true;
    // Compaction also drops 0xFF bytes the program had from the start. With nothing marked, the
    // program keeps them.
    result.program = Compact(result.workingCopy);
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
