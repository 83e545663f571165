#include "restated_xy.h"

#include <cstring>

#include "gcode_line_reader.h"
#include "plain_lines.h"

namespace zarvel {
namespace {

struct KnownXY {
  GcodeNumber x, y;  // ok: known
};

const unsigned char* FindLf(const unsigned char* from, const unsigned char* end) {
  return static_cast<const unsigned char*>(
      std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

// The X and Y words of the plain line [p, lf), the last of each, into `xy`.
void TakeXY(const unsigned char* p, const unsigned char* lf, KnownXY* xy) {
  for (const unsigned char* q = p; q < lf; ++q) {
    if (*q == 'X') xy->x = ReadCompactNumber(q + 1, lf);
    if (*q == 'Y') xy->y = ReadCompactNumber(q + 1, lf);
  }
}

bool Same(const GcodeNumber& known, const GcodeNumber& word) {
  return known.ok && word.ok && known.micro == word.micro;
}

}  // namespace

bool PlungeRestatesXY(const unsigned char* bytes, std::size_t size, std::size_t lift,
                      std::size_t liftLength, bool fromStart) {
  const unsigned char* const end = bytes + size;
  const unsigned char* const liftAt = bytes + lift;
  if (lift == 0 || liftAt[-1] != '\n' || liftLength == 0 || lift + liftLength > size) return false;
  // Where the tool is: the plain lines before the lift, from the first whole one.
  const unsigned char* p = bytes;
  if (!fromStart) {
    const unsigned char* lf = FindLf(bytes, liftAt);
    if (lf == nullptr) return false;
    p = lf + 1;
  }
  KnownXY at;
  while (p < liftAt) {
    const unsigned char* lf = FindLf(p, liftAt);
    PlainLine line;
    if (ReadPlainLine(p, liftAt, &line)) {
      TakeXY(p, lf, &at);
    } else {
      at = KnownXY();  // a line of any other kind may move them or their frame
    }
    p = lf + 1;
  }
  // The line after the lift's Z line.
  const unsigned char* zLf = FindLf(liftAt + liftLength - 1, end);
  if (zLf == nullptr) return false;
  const unsigned char* move = zLf + 1;
  PlainLine line;
  if (!ReadPlainLine(move, end, &line)) return false;
  KnownXY named;
  TakeXY(move, move + line.bytes, &named);
  const bool x = (line.letters & LetterMask("X")) != 0;
  const bool y = (line.letters & LetterMask("Y")) != 0;
  return (x || y) && (!x || Same(at.x, named.x)) && (!y || Same(at.y, named.y));
}

}  // namespace zarvel
