/*
 * Builds the label of one file for a unified diff header: its name, quoted if needed, a tab, and
 * its modification time with the zone offset. DiffLabel splits the platform's timestamp into
 * seconds and nanoseconds, asks LocalOffset for the offset in force at that moment, and hands both
 * to DiffTime. The calendar arithmetic is done here in 64-bit integers; the C runtime is asked
 * only for the local time from which the offset is derived. Nothing is kept between calls.
 */
#include "diff_label.h"

#include <cstdio>
#include <ctime>

namespace zarvel {
namespace {

// The letter of a C escape for `c`, or 0 for a byte written as it is.
char EscapeLetter(unsigned char c) {
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

bool Octal(unsigned char c) {
  return !EscapeLetter(c) && (c < 0x20 || c >= 0x80);
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, so a leap day comes last and shifts no later month. 1970-01-01
  // becomes day 306 of year 1969: era 4, day 135080 of the era, and 4 * 146097 + 135080 - 719468 =
  // 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The calendar fields of `seconds` since 1970 in UTC.
std::tm UtcFields(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 borrow a day: -1 gives day -1 and 86399,
  // which is 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The inverse of DaysFromCivil.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(z - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  std::tm fields{};
  fields.tm_year =
      static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2) - 1900);
  fields.tm_mon = static_cast<int>(month) - 1;
  fields.tm_mday = static_cast<int>(day);
  fields.tm_hour = static_cast<int>(rest / 3600);
  fields.tm_min = static_cast<int>(rest / 60 % 60);
  fields.tm_sec = static_cast<int>(rest % 60);
  return fields;
}

// How far the machine's local time at `seconds` lies east of UTC.
long LocalOffset(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  // The C runtime keeps the result per thread.
  const std::tm* shared = std::localtime(&time);
  if (!shared) return 0;
  local = *shared;
#else
  if (!localtime_r(&time, &local)) return 0;
#endif
  // Reading the local fields as if they were UTC makes the difference the offset: one hour east,
  // second 0 shows as 01:00, giving 3600.
  const std::int64_t asUtc =
      DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday)) *
          86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<long>(asUtc - seconds);
}

}  // namespace

std::string DiffName(const std::string& name) {
  bool quote = false;
  // A space forces the quotes but is itself written unchanged.
  for (unsigned char c : name) quote = quote || c == ' ' || EscapeLetter(c) || Octal(c);
  if (!quote) return name;
  std::string out = "\"";
  for (unsigned char c : name) {
    if (const char letter = EscapeLetter(c)) {
      out += '\\';
      out += letter;
    } else if (Octal(c)) {
      // Three digits every time, so a digit that follows in the name cannot be read as part of the
      // escape: 0xE5 becomes \345.
      const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7))};
      out.append(digits, sizeof digits);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string DiffTime(std::int64_t seconds, std::uint32_t nanoseconds, long utcOffsetSeconds) {
  const std::tm fields = UtcFields(seconds + utcOffsetSeconds);
  // The sign is printed on its own, because an offset under an hour has zero hours to carry it:
  // -1800 gives -0030.
  const long offset = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
  char text[128];  // room for any int year and offset, as the compiler counts them
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u %c%02ld%02ld",
                fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                fields.tm_min, fields.tm_sec, nanoseconds, utcOffsetSeconds < 0 ? '-' : '+',
                offset / 3600, offset / 60 % 60);
  return text;
}

std::string DiffLabel(const std::string& name, std::int64_t modified) {
#ifdef _WIN32
  // 100 ns units since 1601-01-01.
  constexpr std::int64_t kUnitsTo1970 = 116444736000000000;
  const std::int64_t sinceEpoch = modified - kUnitsTo1970;
  std::int64_t seconds = sinceEpoch / 10000000;
  std::int64_t units = sinceEpoch % 10000000;
  if (units < 0) {
    units += 10000000;
    --seconds;
  }
  const std::uint32_t nanoseconds = static_cast<std::uint32_t>(units * 100);
#else
  std::int64_t seconds = modified / 1000000000;
  std::int64_t nanos = modified % 1000000000;
  // Keeps the fraction non-negative, as DiffTime takes it unsigned: -1 becomes second -1 and
  // 999999999 nanoseconds.
  if (nanos < 0) {
    nanos += 1000000000;
    --seconds;
  }
  const std::uint32_t nanoseconds = static_cast<std::uint32_t>(nanos);
#endif
  return DiffName(name) + "\t" + DiffTime(seconds, nanoseconds, LocalOffset(seconds));
}

}  // namespace zarvel
