// The machine profile's text: what it sets, and every way it can be wrong.

#include <gtest/gtest.h>

#include "machine_profile.h"

namespace zarvel {
namespace {

// Feeds texts straight to ParseMachineProfile and single values to ParseProfileValue, with no file
// involved. A good text overwrites just the fields it names. A bad one must report its kind, line
// and key and leave the caller's profile alone. The values' own table covers the range and the
// notations refused.
TEST(MachineProfileTest, SetsWhatItNamesOverTheDefaults) {
  MachineProfile profile;
  ProfileProblem problem;
  // The text mixes a byte order mark, CRLF and LF ends, a blank line, indentation, a comment after
  // a value and a key with no spaces round its equals sign.
  ASSERT_TRUE(
      ParseMachineProfile("\xEF\xBB\xBF# my machine\r\n"
                          "name = VMC-650 立式\r\n"
                          "\r\n"
                          "  rapid_z = 8000   # mm/min\r\n"
                          "acceleration=1.5e3\n",
                          &profile, &problem));
  EXPECT_EQ(profile.name, "VMC-650 立式");
  EXPECT_EQ(profile.rapidZ, 8000);
  EXPECT_EQ(profile.rapidXY, kDefaultRapidXY);  // not named: as it was
  EXPECT_EQ(profile.acceleration, 1500);
}

struct BadCase {
  const char* name;
  std::string text;
  ProfileProblem::Kind kind;
  std::uint32_t line;
  const char* key;
};

TEST(MachineProfileTest, AMalformedTextSaysWhereAndChangesNothing) {
  using Kind = ProfileProblem::Kind;
  // The NUL case passes its length of 12, since a plain C string would end before the zero byte.
  const BadCase cases[] = {
      {"no equals", "rapid_z = 100\nrapid_xy 200\n", Kind::kNoEquals, 2, ""},
      {"unknown key", "# x\nrapid-z = 100\n", Kind::kUnknownKey, 2, "rapid-z"},
      {"repeated key", "rapid_z = 100\nrapid_z = 200\n", Kind::kRepeatedKey, 2, "rapid_z"},
      {"zero", "acceleration = 0\n", Kind::kBadNumber, 1, "acceleration"},
      {"negative", "rapid_z = -5\n", Kind::kBadNumber, 1, "rapid_z"},
      {"too large", "rapid_z = 2e6\n", Kind::kBadNumber, 1, "rapid_z"},
      {"not a number", "rapid_z = fast\n", Kind::kBadNumber, 1, "rapid_z"},
      {"a unit after it", "rapid_z = 100mm/min\n", Kind::kBadNumber, 1, "rapid_z"},
      {"nothing", "rapid_z =\n", Kind::kBadNumber, 1, "rapid_z"},
      {"a NUL byte", std::string("rapid_z = 1\0", 12), Kind::kNotText, 0, ""},
      {"not UTF-8", "name = \xB5\xD7\n", Kind::kNotText, 0, ""},
      {"too long", std::string(kMaxProfileBytes + 1, '#'), Kind::kTooLong, 0, ""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MachineProfile profile;
    // 1234 is neither the default nor in a case's text, so a half-applied text shows: "repeated
    // key" would leave 100 from its good first line.
    profile.rapidZ = 1234;
    ProfileProblem problem;
    EXPECT_FALSE(ParseMachineProfile(c.text, &profile, &problem));
    EXPECT_EQ(problem.kind, c.kind);
    EXPECT_EQ(problem.line, c.line);
    EXPECT_EQ(problem.key, c.key);
    EXPECT_EQ(profile.rapidZ, 1234);
    EXPECT_EQ(profile.acceleration, kDefaultAcceleration);
  }
}

// The upper limit is inclusive: 1000000 passes and 1000001 does not. 1e400 is too large for a
// double.
TEST(MachineProfileTest, AValueIsAPlainPositiveNumber) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"6000", true, 6000},  {" 1.5e3 ", true, 1500}, {"0.5", true, 0.5}, {"1000000", true, 1e6},
      {"1000001", false, 0}, {"0", false, 0},         {"-1", false, 0},   {"+1", false, 0},
      {"inf", false, 0},     {"nan", false, 0},       {"0x10", false, 0}, {"1e400", false, 0},
      {"", false, 0},        {"1 2", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    EXPECT_EQ(ParseProfileValue(c.text, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace zarvel
