#pragma once

// A reader of G-code words that keeps what a line says to the lift check: its
// address letters, its G and M codes, the values of Z, R, N, P and H, and
// whether anything on it cannot be evaluated. It reads a line in spans of any
// size, so a line may cross the blocks a program is read in.
//
// - a word is a letter (either case) and a number (sign, digits, point);
//   blanks (space, tab, CR) are ignored everywhere, as controllers ignore
//   them, so "G 01", "G1", "G001" and "G1.0" are all G1;
// - comments run from "(" to ")" or the line end, and from ";" or "'" to
//   the line end; 0xFF bytes are read as if absent (the conversion drops them);
// - "/" marks a block skip (its level digit is read with it), "%" an end;
// - cannot be evaluated: "#" variables, "[ ]" expressions, letters without a
//   number (macro words such as IF, GOTO, WHILE), any other byte.
//
// The caller ends the lines: it hands no LF to Read, and calls Finish() where
// a line ends; the next Read starts a new line.

#include <cstddef>
#include <cstdint>

namespace zarvel {

// A number as millionths; ok is false when it has more than six decimals
// (other than trailing zeros), more than twelve digits before its point or
// more than eighteen in all.
struct GcodeNumber {
  std::int64_t micro = 0;
  bool ok = false;
  bool point = false;  // written with a decimal point
};

// What one line says.
struct GcodeLine {
  static constexpr int kMaxG = 8;
  static constexpr int kMaxM = 4;

  std::uint32_t letters = 0;   // bit (L - 'A') for each letter L with a word
  std::int16_t g[kMaxG] = {};  // G codes in tenths: G1 is 10, G54.1 is 541
  std::int16_t m[kMaxM] = {};  // M codes
  std::uint8_t gCount = 0;
  std::uint8_t mCount = 0;
  GcodeNumber z, r, n, p, h, s;  // the last of each
  GcodeNumber gotoTarget;        // GOTO's number
  bool unreadable = false;       // something on the line cannot be evaluated
  bool codeUnreadable = false;   // a G or M word among it: the modes are unknown
  bool blockSkip = false;        // "/"
  bool percent = false;          // "%"
  bool gotoWord = false;         // GOTO
  bool loopWord = false;         // WHILE, DO or END

  bool Has(char letter) const { return (letters >> (letter - 'A')) & 1u; }
  bool HasAny(std::uint32_t mask) const { return (letters & mask) != 0; }
  void Clear();
  bool HasG(int tenths) const;
  bool HasM(int code) const;
  // Nothing but blanks and comments.
  bool Empty() const {
    return letters == 0 && !unreadable && !blockSkip && !percent && !gotoWord && !loopWord;
  }
};

// The mask of the given upper-case letters, for GcodeLine::HasAny.
constexpr std::uint32_t LetterMask(const char* letters) {
  std::uint32_t mask = 0;
  for (; *letters; ++letters) mask |= 1u << (*letters - 'A');
  return mask;
}

class GcodeLineReader {
 public:
  // The next bytes of the line (no LF).
  void Read(const unsigned char* data, const unsigned char* end);
  // The line read since the last Finish, valid until the next Read, which
  // starts a new line.
  const GcodeLine& Finish();

  // One byte at a time, for tests and short texts.
  void Take(unsigned char c) { Read(&c, &c + 1); }

 private:
  enum class Comment : std::uint8_t { kNone, kParen, kToLineEnd };

  void StartLine();
  void StartLetter(unsigned char c);
  const unsigned char* ReadWord(unsigned char c, const unsigned char* p, const unsigned char* end);
  const unsigned char* PassComment(const unsigned char* p, const unsigned char* end);
  const unsigned char* ReadDigits(unsigned char c, const unsigned char* p,
                                  const unsigned char* end);
  void ReadPoint();
  void ReadSign(unsigned char c);
  void ReadMark(std::uint8_t byteClass);
  void EndWord();
  void KeepWord(char letter);
  void EndKeyword(const GcodeNumber& number);
  void Unreadable();
  GcodeNumber Number() const;

  GcodeLine m_line;
  bool m_finished = false;  // m_line is the last line's until the next Read
  Comment m_comment = Comment::kNone;
  char m_letter = 0;                 // the word in progress, upper case; 0 for none
  char m_keyword[6] = {};            // a macro word in progress, its first letters
  std::uint8_t m_keywordLength = 0;  // 0: no macro word
  bool m_skipLevel = false;          // after "/": its level digit
  bool m_negative = false;
  bool m_signed = false;
  bool m_point = false;
  std::uint8_t m_digits = 0;    // held at 255
  std::uint8_t m_decimals = 0;  // digits after the point, held at 255
  std::uint64_t m_value = 0;    // the digits, point left out (the first 18)
};

// The number of a word written the compact way (sign, digits, point,
// digits), from the byte after its letter to `end`, as GcodeLineReader reads
// it; a number that is not ok when no digit comes.
GcodeNumber ReadCompactNumber(const unsigned char* data, const unsigned char* end);

inline constexpr unsigned kGcodeMaxDecimals = 6;
inline constexpr unsigned kGcodeMaxDigits = 18;       // all of them held in a 64-bit value
inline constexpr unsigned kGcodeMaxWholeDigits = 12;  // and then as millionths

// The number of a word read by the caller: `value` holds its first 18
// digits, point left out; `digits` counts all of them, `decimals` those
// after the point. Inline: every reader makes one for each number it reads.
[[gnu::always_inline]] inline GcodeNumber MakeGcodeNumber(std::uint64_t value, unsigned digits,
                                                          unsigned decimals, bool point,
                                                          bool negative) {
  static constexpr std::uint64_t kScale[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
  GcodeNumber number;
  number.point = point;
  if (digits == 0 || digits > kGcodeMaxDigits || digits - decimals > kGcodeMaxWholeDigits) {
    return number;
  }
  while (decimals > kGcodeMaxDecimals && value % 10 == 0) {
    value /= 10;
    --decimals;
  }
  if (decimals > kGcodeMaxDecimals) return number;
  value *= kScale[decimals];
  number.micro = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  number.ok = true;
  return number;
}

// Reads a line written the compact way most programs are (words of letters
// and numbers, no blanks, no comments) from `data` to its LF, CR LF included;
// *lineEnd is then its LF. False for any other line, or when no LF comes
// before `end`: GcodeLineReader reads it.
bool ReadCompactLine(const unsigned char* data, const unsigned char* end, GcodeLine* line,
                     const unsigned char** lineEnd);

}  // namespace zarvel
