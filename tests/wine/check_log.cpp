/*
 * Writes a running log to standard output and counts failed checks. ExpectEq builds its line and
 * hands it to Expect, the one place that counts. Each line is flushed at once, so it is not lost
 * in a buffer if the run is cut short.
 */
#include "check_log.h"

#include <cstdio>

#include "win32_text.h"

namespace zarvel::wine_test {

std::string Utf8(const std::wstring& text) {
  return win32::Narrow(text);
}

void CCheckLog::Step(std::string_view title) {
  std::printf("--- %.*s\n", static_cast<int>(title.size()), title.data());
  std::fflush(stdout);
}

bool CCheckLog::Expect(bool ok, std::string_view what) {
  if (!ok) ++m_nFailures;
  std::printf("%s %.*s\n", ok ? "PASS" : "FAIL", static_cast<int>(what.size()), what.data());
  std::fflush(stdout);
  // Handing `ok` back lets a caller stop when later checks depend on this one.
  return ok;
}

namespace {

// A text for the log, with its zero characters shown as \0.
std::string Shown(const std::wstring& text) {
  // printf's %.*s stops at a zero character, which would hide the rest of the line.
  std::wstring shown;
  for (wchar_t c : text) {
    if (c == L'\0') {
      shown += L"\\0";
    } else {
      shown += c;
    }
  }
  return Utf8(shown);
}

}  // namespace

bool CCheckLog::ExpectEq(const std::wstring& actual, const std::wstring& expected,
                         std::string_view what) {
  const bool ok = actual == expected;
  std::string line(what);
  line += ok ? ": \"" + Shown(actual) + "\""
             : ": got \"" + Shown(actual) + "\", want \"" + Shown(expected) + "\"";
  return Expect(ok, line);
}

void CCheckLog::Note(std::string_view text) {
  std::printf("     %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

}  // namespace zarvel::wine_test
