/*
 * Rebuilds a patched text from the original and a unified diff, refusing anything that is not
 * exact. Both inputs are cut into lines that keep their LF, and one Applier walks them side by
 * side: original lines outside the hunks are copied, and lines inside them are compared and then
 * dropped, kept or added. The position in the original and the count of result lines advance
 * together through copying and hunks, and each hunk header is checked against both. The first
 * failure ends the run with a message, and the caller's result is assigned only on success.
 */
#include "diff_applier.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zarvel::test {
namespace {

constexpr std::string_view kNoNewline = "\\ No newline at end of file\n";

// Lines ending at LF; the last one may have none.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The pieces are views into `text`, so it must outlive them. "a\nb" gives "a\n" and "b"; an
  // empty text gives no lines at all.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, take));
    text.remove_prefix(take);
  }
  return lines;
}

struct Header {
  std::uint64_t oldFirst = 0, oldCount = 1, newFirst = 0, newCount = 1;
};

// Takes one range off the front of `text`, so the caller goes on with what follows it. "-12,3 +"
// gives 12 and 3 and leaves " +"; "-12 +" gives 12 and a count of 1.
bool ParseRange(std::string_view& text, char sign, std::uint64_t* first, std::uint64_t* count) {
  if (text.empty() || text[0] != sign) return false;
  text.remove_prefix(1);
  const auto number = [&text](std::uint64_t* value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    *value = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
      *value = *value * 10 + static_cast<std::uint64_t>(text[0] - '0');
      text.remove_prefix(1);
    }
    return true;
  };
  if (!number(first)) return false;
  *count = 1;
  if (!text.empty() && text[0] == ',') {
    text.remove_prefix(1);
    return number(count);
  }
  return true;
}

bool ParseHeader(std::string_view line, Header* header) {
  if (line.substr(0, 3) != "@@ ") return false;
  line.remove_prefix(3);
  if (!ParseRange(line, '-', &header->oldFirst, &header->oldCount)) return false;
  if (line.substr(0, 1) != " ") return false;
  line.remove_prefix(1);
  if (!ParseRange(line, '+', &header->newFirst, &header->newCount)) return false;
  // The LF belongs to the comparison, and nothing may follow the closing "@@", so a header with
  // section text after it is refused.
  return line == " @@\n";
}

class Applier {
 public:
  Applier(std::string_view original, std::string_view diff)
      : m_original(SplitLines(original)), m_diff(SplitLines(diff)) {}

  bool Run(std::string* result) {
    if (m_diff.empty()) {
      CopyTo(m_original.size());
      *result = m_result;
      return true;
    }
    if (m_diff.size() < 2 || m_diff[0].substr(0, 4) != "--- " || m_diff[1].substr(0, 4) != "+++ ") {
      return Fail("no --- and +++ lines");
    }
    m_at = 2;
    if (m_at == m_diff.size()) return Fail("no hunk");
    while (m_at < m_diff.size()) {
      if (!Hunk()) return false;
    }
    CopyTo(m_original.size());
    *result = m_result;
    return true;
  }
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(const std::string& what) {
    m_error = "diff line " + std::to_string(m_at + 1) + ": " + what;
    return false;
  }

  // Takes over original lines unchanged up to, not including, index `line`, which must not exceed
  // the number of original lines. Both counters move, as a copied line is also a line of the
  // result.
  void CopyTo(std::size_t line) {
    for (; m_oldLine < line; ++m_oldLine, ++m_newLines) m_result += m_original[m_oldLine];
  }

  // The next body line without its mark; its LF is dropped when a "\ No
  // newline" line follows it.
  std::string_view BodyLine() {
    std::string_view text = m_diff[m_at++].substr(1);
    if (m_at < m_diff.size() && m_diff[m_at] == kNoNewline) {
      ++m_at;
      if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    }
    return text;
  }

  bool Hunk() {
    Header header;
    if (!ParseHeader(m_diff[m_at], &header)) return Fail("not a hunk header");
    // An empty range names the line before it.
    const std::uint64_t oldStart = header.oldCount == 0 ? header.oldFirst : header.oldFirst - 1;
    // "+3,2" starts at index 2 and "+3,0" at index 3. A first line of 0 with a count above 0 wraps
    // to the largest value, which the checks below refuse for either range.
    const std::uint64_t newStart = header.newCount == 0 ? header.newFirst : header.newFirst - 1;
    // Lines an earlier hunk used cannot be used again, and the upper bound keeps CopyTo inside the
    // original.
    if (oldStart < m_oldLine || oldStart > m_original.size()) return Fail("hunk out of order");
    CopyTo(static_cast<std::size_t>(oldStart));
    // Compared only after CopyTo, which has by then counted the untouched lines before this hunk.
    if (newStart != m_newLines) return Fail("wrong line of the result");
    // The header is passed only once it has been accepted, so the messages above give its own line
    // number.
    ++m_at;
    std::uint64_t oldSeen = 0, newSeen = 0;
    // Runs until both counts are reached. A surplus line of one kind, met while the other is still
    // short, pushes its count past the header's and fails below.
    while (m_at < m_diff.size() && (oldSeen < header.oldCount || newSeen < header.newCount)) {
      const char mark = m_diff[m_at].empty() ? 0 : m_diff[m_at][0];
      if (mark != ' ' && mark != '-' && mark != '+') return Fail("not a hunk line");
      const std::string_view text = BodyLine();
      if (mark != '+') {
        if (m_oldLine >= m_original.size() || m_original[m_oldLine] != text) {
          return Fail("does not match line " + std::to_string(m_oldLine + 1));
        }
        ++m_oldLine;
        ++oldSeen;
      }
      if (mark != '-') {
        m_result += text;
        ++m_newLines;
        ++newSeen;
      }
    }
    if (oldSeen != header.oldCount || newSeen != header.newCount) return Fail("counts differ");
    return true;
  }

  // Views into the texts given to the constructor, which must stay alive while the Applier is
  // used.
  std::vector<std::string_view> m_original;
  std::vector<std::string_view> m_diff;
  std::size_t m_at = 0;
  std::size_t m_oldLine = 0;  // lines of the original used
  std::uint64_t m_newLines = 0;
  std::string m_result;
  std::string m_error;
};

}  // namespace

bool ApplyUnifiedDiff(std::string_view original, std::string_view diff, std::string* result,
                      std::string* error) {
  Applier applier(original, diff);
  if (applier.Run(result)) return true;
  *error = applier.Error();
  return false;
}

}  // namespace zarvel::test
