/*
 * Builds NC program texts in two ways, as a loose run of tokens or as lines shaped like a
 * machining program, and mixes both into a list. All choices are drawn from the one generator
 * passed by reference, whose state moves on with each draw. Adding, dropping or reordering a draw
 * therefore changes everything generated after it.
 */
#include "nc_program_generator.h"

#include <string_view>
#include <vector>

namespace zarvel::test {
namespace {

// The array's length is deduced, so a list can grow without a count to update. An item listed
// twice is drawn twice as often.
template <std::size_t N>
std::string_view Pick(Random& random, const std::string_view (&items)[N]) {
  return items[random.Below(N)];
}

// Gives forms such as "17.", "-0." and "17.5"; the fraction has no padding zeros, so a drawn 5
// reads ".5" and not ".005".
std::string Number(Random& random) {
  std::string n = std::to_string(random.Below(200));
  if (random.OneIn(3)) n = "-" + n;
  return n + (random.OneIn(2) ? "." : "." + std::to_string(random.Below(1000)));
}

std::string SafeHeight(Random& random) {
  static constexpr std::string_view kHeights[] = {"50.",  "5",        "",     "100.000", "-0.5",
                                                  "30.0", "\xB0\xB2", "25. ", "Z"};
  // The long heights have 250 to 257 characters. A lift pattern adds 4 before and 3 after, which
  // makes 257 to 264 bytes: a height of 253 just reaches the limit of 260, one of 254 is over it.
  if (!random.OneIn(12)) return std::string(Pick(random, kHeights));
  // Near the longest pattern that can be searched for (260 bytes).
  return std::string(250 + random.Below(8), static_cast<char>('0' + random.Below(10)));
}

// Includes a comment that is never closed, so the search for its ")" runs on into later lines, and
// ones with more text after the first ")".
std::string ToolComment(Random& random) {
  static constexpr std::string_view kComments[] = {
      "T0 (D6 R0 L20)", "T0 (\xC6\xBD\xB5\xD7\xB5\xB6 D6)",
      "T0 (D6",         "T0 ()",
      "(T0 D6)",        "T0 (\xB5\xB6)) (X)",
      "T0 (D6)T0 (D8)", "T0 (\xFF\xFE)"};
  return std::string(Pick(random, kComments));
}

class LineEnds {
 public:
  explicit LineEnds(Random& random) : m_random(random), m_mixed(random.OneIn(5)) {
    static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r", "\r\n"};
    m_usual = random.OneIn(6) ? Pick(random, kEnds) : "\r\n";
  }
  std::string_view Next() {
    static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r", "", "\n\r"};
    // Only a mixed program draws here; otherwise each line gets the usual end. The empty end joins
    // two lines into one.
    return m_mixed && m_random.OneIn(4) ? Pick(m_random, kEnds) : m_usual;
  }

 private:
  Random& m_random;
  bool m_mixed;
  std::string_view m_usual;
};

}  // namespace

std::string GcodeSoup(Random& random, std::size_t size) {
  static constexpr std::string_view kTokens[] = {
      "G00Z", "G00Z",     "G01Z",     "G00X",         "Z",  "Z",
      "X",    "Y",        "T0 (",     "T0 ",          "(",  ")",
      ")",    "\r\n",     "\r\n",     "\r\n",         "\r", "\n",
      "50.",  "50.",      "2.",       "-1.",          "0",  "5",
      ".",    " ",        "F300",     "D6",           "'",  "\xFF",
      "\x81", "\xB5\xB6", "\xFF\xFF", "G00Z50.\r\nZ", "M30"};
  std::string out;
  // The size is tested before a token is added, so the text can run over: the longest token has 10
  // bytes, and a size of 100 can give up to 109.
  while (out.size() < size) {
    if (random.OneIn(40)) {
      // Added as a character, because a string_view made from a "\0" literal would be empty.
      out += '\0';
    } else {
      out += Pick(random, kTokens);
    }
  }
  return out;
}

std::string CamLikeProgram(Random& random, std::size_t lines) {
  LineEnds ends(random);
  // Drawn once, so all lifts here share one height. If a G00Z move with a random number comes
  // first, though, that number is what an analysis takes as the safe height.
  const std::string height = SafeHeight(random);
  std::string out;
  const auto line = [&](std::string_view text) {
    out += text;
    out += ends.Next();
  };
  if (random.OneIn(2)) line("%");
  if (!random.OneIn(4)) line(ToolComment(random));
  line("G90G54G00X0.Y0.S8000M03");
  for (std::size_t i = 0; i < lines; ++i) {
    switch (random.Below(12)) {
      case 0:
      case 1:  // a lift
        line("G00Z" + height);
        line("Z" + Number(random));
        break;
      case 2:  // a rapid move to the safe height that is no lift
        line("G00Z" + height);
        line("X" + Number(random) + "Y" + Number(random));
        break;
      case 3:
        line("G00Z" + Number(random));
        break;
      case 4:
        line("G01Z" + Number(random) + "F300");
        break;
      case 5:
        // Written without a line end, so the byte sticks to the front of whatever comes next.
        out += random.OneIn(2) ? std::string(1, '\0') : std::string("\xFF");
        break;
      case 6:
        line("(\xB5\xB6\xBE\xDF " + Number(random) + ")");
        break;
      default:
        line("X" + Number(random) + "Y" + Number(random));
    }
  }
  if (random.OneIn(3)) {
    out += "G00Z" + height + "\r\nZ";  // a lift whose Z is the last byte
  } else {
    line("M30");
  }
  return out;
}

void AddMixedPrograms(Random& random, int count, std::size_t soupBytes, std::size_t camLines,
                      std::vector<std::string>* programs) {
  for (int i = 0; i < count; ++i) {
    programs->push_back(i % 4 == 0 ? GcodeSoup(random, random.Below(soupBytes))
                                   : CamLikeProgram(random, random.Below(camLines)));
  }
}

}  // namespace zarvel::test
