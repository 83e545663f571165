/*
 * Reads one line of G-code a byte at a time and notes which letters carry a number and which
 * motion, G0 to G3, it names. Take feeds a small state machine that gathers one word, a letter and
 * its number, until something ends it; EndWord then adds the word to the result. Line must come
 * after the last byte, since it closes the word still open.
 */
#include "gcode_line_reader.h"

namespace zarvel {
namespace {

// Digits stop counting once the value reaches this: G12345 stays at 1234. That cannot overflow and
// is still too large to pass for a motion.
constexpr std::uint32_t kWholeCap = 1000;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == 0xFF;
}

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void GcodeLineReader::Take(unsigned char c) {
  // Blanks are dropped even inside a word, so "G 0 1" reads as G01. The mark byte 0xFF counts as a
  // blank.
  if (IsBlank(c)) return;
  switch (m_comment) {
    case Comment::kToLineEnd:
      return;
    case Comment::kParen:
      if (c == ')') m_comment = Comment::kNone;
      return;
    case Comment::kNone:
      break;
  }
  if (c == '(' || c == ';' || c == '\'') {
    EndWord();
    m_comment = c == '(' ? Comment::kParen : Comment::kToLineEnd;
  } else if (IsLetter(c)) {
    StartWord(c);
  } else if (!TakeNumber(c)) {
    EndWord();  // anything else ends the word and means nothing here
  }
}

GcodeLine GcodeLineReader::Line() {
  EndWord();
  return m_line;
}

void GcodeLineReader::StartWord(unsigned char letter) {
  EndWord();
  m_letter = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
}

// The next byte of the word's number; false when it is none.
bool GcodeLineReader::TakeNumber(unsigned char c) {
  if (m_letter == 0) return false;
  if ((c == '+' || c == '-') && !m_signed && !m_digits && !m_point) {
    m_signed = true;
    m_negative = c == '-';
  } else if (IsDigit(c)) {
    m_digits = true;
    if (m_point) {
      // Only a nonzero decimal makes a fraction: G1.0 is still motion 1, G1.5 is none.
      m_fraction = m_fraction || c != '0';
    } else if (m_whole < kWholeCap) {
      m_whole = m_whole * 10 + static_cast<std::uint32_t>(c - '0');
    }
  } else if (c == '.' && !m_point) {
    m_point = true;
  } else {
    return false;
  }
  return true;
}

void GcodeLineReader::EndWord() {
  // A letter without digits leaves no trace. Otherwise its bit is set, A being bit 0 and Z bit 25,
  // and a later motion on the line replaces an earlier one.
  if (m_letter != 0 && m_digits) {
    m_line.letters |= 1u << (m_letter - 'A');
    if (m_letter == 'G' && !m_negative && !m_fraction && m_whole <= 3) {
      m_line.motion = static_cast<int>(m_whole);
    }
  }
  m_letter = 0;
  m_negative = m_signed = m_digits = m_point = m_fraction = false;
  m_whole = 0;
}

}  // namespace zarvel
