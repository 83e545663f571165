/*
 * Writes axis words and line ends with integer arithmetic alone, so no rounding creeps in.
 */
#include "gcode_text.h"

namespace zarvel::bench {

void AppendAxis(std::string& line, char axis, std::int32_t micrometres) {
  line += axis;
  std::uint32_t magnitude = static_cast<std::uint32_t>(micrometres);
  if (micrometres < 0) {
    line += '-';
    // Unsigned negation also holds for the lowest int32 value.
    magnitude = 0u - magnitude;
  }
  line += std::to_string(magnitude / 1000);
  line += '.';
  std::uint32_t fraction = magnitude % 1000;
  if (fraction == 0) return;
  char digits[3] = {static_cast<char>('0' + fraction / 100),
                    static_cast<char>('0' + fraction / 10 % 10),
                    static_cast<char>('0' + fraction % 10)};
  // Ends at the latest on a nonzero digit, as fraction 0 has returned: 050 becomes "05".
  std::size_t n = 3;
  while (digits[n - 1] == '0') --n;
  line.append(digits, n);
}

void EndLine(std::string& text) {
  text += "\r\n";
}

}  // namespace zarvel::bench
