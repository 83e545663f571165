#pragma once

// A small reader of G-code words, a byte at a time, that keeps what a line
// says about motion: its motion code and which address letters carry a
// number. What it reads:
//
// - a word is a letter (either case) and a number (sign, digits, point);
//   blanks (space, tab, CR) are ignored everywhere, as controllers ignore
//   them, so "G 01", "G1", "G001" and "G1.0" are all G1;
// - comments run from "(" to ")" or the line end, and from ";" or "'" to
//   the line end;
// - 0xFF bytes are read as if absent: the conversion leaves every one out.
//
// The caller ends the lines: it hands no LF to Take, and calls Line() and
// then Reset() where a line ends.

#include <cstdint>

namespace zarvel {

// What one line says.
struct GcodeLine {
  static constexpr int kNoMotion = -1;

  int motion = kNoMotion;     // the last of G0, G1, G2, G3 on the line
  std::uint32_t letters = 0;  // bit (L - 'A') for each letter L with a word

  bool Has(char letter) const { return (letters >> (letter - 'A')) & 1u; }
  bool HasAny(std::uint32_t mask) const { return (letters & mask) != 0; }
};

// The mask of the given upper-case letters, for GcodeLine::HasAny.
constexpr std::uint32_t LetterMask(const char* letters) {
  std::uint32_t mask = 0;
  for (; *letters; ++letters) mask |= 1u << (*letters - 'A');
  return mask;
}

class GcodeLineReader {
 public:
  // The next byte of the line (no LF).
  void Take(unsigned char c);
  // What the line read so far says; ends the word in progress.
  GcodeLine Line();
  // Forgets the line, its open comment included: the next byte starts a line.
  void Reset() { *this = GcodeLineReader(); }

 private:
  enum class Comment { kNone, kParen, kToLineEnd };

  static bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == 0xFF; }
  static bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

  void StartWord(unsigned char letter);
  bool TakeNumber(unsigned char c);
  void EndWord();

  static constexpr std::uint32_t kWholeCap = 1000;

  GcodeLine m_line;
  Comment m_comment = Comment::kNone;
  char m_letter = 0;  // the word in progress, upper case; 0 for none
  bool m_negative = false;
  bool m_signed = false;
  bool m_digits = false;
  bool m_point = false;
  bool m_fraction = false;    // a digit other than 0 after the point
  std::uint32_t m_whole = 0;  // the digits before the point, held at 1000 at most
};

// Take and TakeNumber are read for every byte of a checked program: defined
// here, where the caller's loop can have them inline.
inline void GcodeLineReader::Take(unsigned char c) {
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

// The next byte of the word's number; false when it is none.
inline bool GcodeLineReader::TakeNumber(unsigned char c) {
  if (m_letter == 0) return false;
  if (IsDigit(c)) {
    m_digits = true;
    if (m_point) {
      m_fraction = m_fraction || c != '0';
    } else if (m_whole < kWholeCap) {
      m_whole = m_whole * 10 + static_cast<std::uint32_t>(c - '0');
    }
  } else if (c == '.' && !m_point) {
    m_point = true;
  } else if ((c == '+' || c == '-') && !m_signed && !m_digits && !m_point) {
    m_signed = true;
    m_negative = c == '-';
  } else {
    return false;
  }
  return true;
}

}  // namespace zarvel
