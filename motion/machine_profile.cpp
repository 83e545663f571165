#include "machine_profile.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "text_decode.h"

namespace zarvel {
namespace {

std::string_view Trim(std::string_view text) {
  // Lines are split at '\n' alone, so the '\r' of a CRLF ending is dropped here.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

struct Key {
  const char* name;
  double MachineProfile::*value;  // nullptr: the name
};

constexpr Key kKeys[] = {
    {"name", nullptr},
    {"rapid_z", &MachineProfile::rapidZ},
    {"rapid_xy", &MachineProfile::rapidXY},
    {"acceleration", &MachineProfile::acceleration},
};

bool Fail(ProfileProblem* problem, ProfileProblem::Kind kind, std::uint32_t line,
          std::string_view key = {}) {
  *problem = ProfileProblem{kind, line, std::string(key)};
  return false;
}

}  // namespace

bool ParseProfileValue(std::string_view text, double* value) {
  text = Trim(text);
  if (text.empty() || text.size() > 64) return false;
  // strtod needs a terminating NUL, which a string_view does not promise.
  const std::string number(text);
  // Digits, a point, an exponent: no hex, no "inf", no "nan", no sign.
  for (const char c : number) {
    const bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    if (!allowed) return false;
  }
  if (number[0] == '-' || number[0] == '+') return false;
  char* end = nullptr;
  const double parsed = std::strtod(number.c_str(), &end);
  // The character check lets "1e" or "1-2" through; strtod stops early on them, so the end must be
  // reached.
  if (end != number.c_str() + number.size()) return false;
  if (!std::isfinite(parsed) || !(parsed > 0) || parsed > kMaxProfileValue) return false;
  *value = parsed;
  return true;
}

bool ParseMachineProfile(std::string_view text, MachineProfile* profile, ProfileProblem* problem) {
  if (text.size() > kMaxProfileBytes) return Fail(problem, ProfileProblem::Kind::kTooLong, 0);
  if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) {
    return Fail(problem, ProfileProblem::Kind::kNotText, 0);
  }
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a BOM
  MachineProfile read = *profile;
  bool given[std::size(kKeys)] = {};
  std::uint32_t line = 0;
  std::size_t start = 0;
  // With <=, text ending in '\n' gives one more empty line, which is skipped; start = size + 1
  // ends the loop.
  while (start <= text.size()) {
    ++line;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    // Without a '#', find gives npos and substr keeps the whole line. A name cannot contain '#',
    // as the cut comes before the key is known.
    content = Trim(content.substr(0, content.find('#')));
    if (content.empty()) continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return Fail(problem, ProfileProblem::Kind::kNoEquals, line);
    }
    const std::string_view key = Trim(content.substr(0, equals));
    const std::string_view value = Trim(content.substr(equals + 1));
    std::size_t k = 0;
    while (k < std::size(kKeys) && key != kKeys[k].name) ++k;
    if (k == std::size(kKeys)) return Fail(problem, ProfileProblem::Kind::kUnknownKey, line, key);
    if (given[k]) return Fail(problem, ProfileProblem::Kind::kRepeatedKey, line, key);
    // Shares its index with kKeys, so a repeat is refused even when both values agree.
    given[k] = true;
    if (kKeys[k].value == nullptr) {
      read.name = std::string(value);
    } else if (!ParseProfileValue(value, &(read.*kKeys[k].value))) {
      return Fail(problem, ProfileProblem::Kind::kBadNumber, line, key);
    }
  }
  *profile = read;
  return true;
}

}  // namespace zarvel
