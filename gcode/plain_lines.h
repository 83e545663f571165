#pragma once

// The lines most of a CAM program is made of: feed and rapid moves such as
// "X12.5Y-3.", "G01X1.Z-2.F300." or "G03X1.Y2.I-3.J4.". Read as the machine
// runs them, such a line sets the motion (G0 to G3) and the height of the
// tool (Z) and nothing else the lift check follows, as long as no canned
// cycle is active, the plane is G17 and Z is absolute (G90). ScanPlainLines
// finds a run of them many bytes at a time (SSE2), without reading them word
// by word.
//
// A plain line, as bytes: words of an upper-case letter other than M and S
// (the check follows the spindle's speed as it follows the M codes), an
// optional sign, digits with at most one point (and one digit at least),
// with no blank, comment or other byte; its G words are G0 to G3 written with
// digits only ("G1", "G01"), at most eight of them; a CR only right before
// its LF. An empty line ("" or CR) counts too.

#include <cstddef>
#include <cstdint>

#include "gcode_line_reader.h"

namespace zarvel {

struct PlainLines {
  std::size_t bytes = 0;                 // the run, its last LF included
  std::uint32_t lines = 0;               // the LFs in it
  const unsigned char* lastZ = nullptr;  // the letter of its last Z word
  const unsigned char* lastG = nullptr;  // the letter of its last G word
  bool words = false;                    // a line of it holds a word
};

// The plain lines from `p` (the start of a line) whose LF comes before
// `limit`; no byte at or past `end` (limit <= end) is read. The run may stop
// early at any line (a line longer than 64 bytes, the last bytes before
// `end`): the caller reads that line word by word. Without SSE2 the run is
// empty.
PlainLines ScanPlainLines(const unsigned char* p, const unsigned char* limit,
                          const unsigned char* end);

// The motion code of a G word of a plain line (0 to 3), from its letter.
int PlainMotion(const unsigned char* g);

// One plain line, as ReadPlainLine reads it.
struct PlainLine {
  std::size_t bytes = 0;             // its LF included
  std::uint32_t letters = 0;         // bit (L - 'A') for each letter L with a word
  int motion = -1;                   // the code of its last G word (0 to 3); -1 without one
  const unsigned char* z = nullptr;  // the letter of its last Z word
  GcodeNumber zNumber;               // and its number
};

// Reads the line at `p` a byte at a time, for the few lines next to a lift,
// where a window of 64 bytes would be read for a line of ten: true when it
// is a plain line, written in the strictest form of one (G words "G0" to
// "G3" or "G00" to "G03", no "+"), and its LF comes before `limit`; no byte
// at or past `limit` is read. False for any other line: the caller reads it
// word by word.
bool ReadPlainLine(const unsigned char* p, const unsigned char* limit, PlainLine* line);

}  // namespace zarvel
