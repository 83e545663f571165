#pragma once

// Prints each check of a run as PASS or FAIL and counts the failures.

#include <string>
#include <string_view>

namespace zarvel::wine_test {

class CCheckLog {
 public:
  void Step(std::string_view title);
  bool Expect(bool ok, std::string_view what);
  bool ExpectEq(const std::wstring& actual, const std::wstring& expected, std::string_view what);
  void Note(std::string_view text);
  int Failures() const { return m_nFailures; }

 private:
  int m_nFailures = 0;
};

// UTF-8 of a wide text, for the log.
std::string Utf8(const std::wstring& text);

}  // namespace zarvel::wine_test
