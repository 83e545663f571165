/*
 * Reads one line of G-code, in pieces if need be, into codes, numbers and flags. Read sorts bytes
 * by a class table and gathers the current word in the members; what ends a word calls EndWord,
 * which converts the number and passes it to KeepWord or EndKeyword. Finish closes the last word,
 * returns the line and resets the reader. Text that cannot be evaluated sets a flag and reading
 * goes on, so a caller has to look at the flags as well as the values.
 */
#include "gcode_line_reader.h"

#include <array>
#include <cstring>
#include <string_view>

namespace zarvel {
namespace {

enum ByteClass : std::uint8_t {
  kOther,  // cannot be evaluated here: "#", "[", "]", "=", ")", text outside comments, ...
  kBlank,
  kLetter,
  kDigit,
  kPoint,
  kSign,
  kParen,
  kToLineEnd,
  kSlash,
  kPercent,
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  // Zero is kOther, so a byte not named below, LF among them, makes the line unreadable when it
  // stands outside a comment.
  std::array<std::uint8_t, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + 32] = kLetter;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes[' '] = classes['\t'] = classes['\r'] = classes[0xFF] = kBlank;
  classes['.'] = kPoint;
  classes['+'] = classes['-'] = kSign;
  classes['('] = kParen;
  classes[';'] = classes['\''] = kToLineEnd;
  classes['/'] = kSlash;
  classes['%'] = kPercent;
  return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

constexpr int kMaxDecimals = 6;
constexpr int kMaxDigits = 15;

bool Contains(const std::int16_t* codes, int count, int code) {
  for (int i = 0; i < count; ++i) {
    if (codes[i] == code) return true;
  }
  return false;
}

}  // namespace

// Codes are held in tenths: G54.1 is asked for as 541, G17 as 170.
bool GcodeLine::HasG(int tenths) const {
  return Contains(g, gCount, tenths);
}

bool GcodeLine::HasM(int code) const {
  return Contains(m, mCount, code);
}

void GcodeLineReader::Read(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    // m_comment outlives the call, so a comment begun in one piece goes on in the next, until its
    // ")" or Finish.
    if (m_comment != Comment::kNone) {
      if (m_comment == Comment::kToLineEnd) return;
      const void* close = std::memchr(p, ')', static_cast<std::size_t>(end - p));
      if (close == nullptr) return;
      p = static_cast<const unsigned char*>(close) + 1;
      m_comment = Comment::kNone;
      continue;
    }
    const unsigned char c = *p++;
    switch (kClasses[c]) {
      case kDigit:
        // Digits after a "/" are its skip number, as in "/2"; the next letter ends that allowance.
        if (m_letter == 0 && m_keywordLength == 0) {
          if (!m_skipLevel) Unreadable();  // a number without a letter
          break;
        }
        for (unsigned char d = c;;) {
          // After 18 digits the value stands still and so cannot overflow. m_digits counts on,
          // which lets Number refuse the word.
          if (m_digits < kMaxDigits + 3) m_value = m_value * 10 + (d - '0');
          if (m_digits < 255) ++m_digits;
          if (m_point && m_decimals < 255) ++m_decimals;
          if (p == end || kClasses[*p] != kDigit) break;
          d = *p++;
        }
        break;
      case kLetter:
        StartLetter(c);
        break;
      // A blank does not end a word: "X1 0" reads as X10.
      case kBlank:
        break;
      case kPoint:
        if (m_letter == 0 && m_keywordLength == 0) {
          Unreadable();
        } else if (m_point) {
          EndWord();
          Unreadable();
        } else {
          m_point = true;
        }
        break;
      case kSign:
        // A sign is taken only before the number's digits and point. "X1-2" keeps X1 and marks the
        // line unreadable.
        if ((m_letter == 0 && m_keywordLength == 0) || m_signed || m_digits != 0 || m_point) {
          EndWord();
          Unreadable();
        } else {
          m_signed = true;
          m_negative = c == '-';
        }
        break;
      case kParen:
        EndWord();
        m_comment = Comment::kParen;
        break;
      case kToLineEnd:
        EndWord();
        m_comment = Comment::kToLineEnd;
        break;
      case kSlash:
        EndWord();
        m_line.blockSkip = true;
        m_skipLevel = true;
        break;
      case kPercent:
        EndWord();
        m_line.percent = true;
        break;
      default:
        EndWord();
        Unreadable();
        break;
    }
  }
}

// The reset also drops an open comment, so a "(" without its ")" ends with the line.
GcodeLine GcodeLineReader::Finish() {
  EndWord();
  const GcodeLine line = m_line;
  *this = GcodeLineReader();
  return line;
}

void GcodeLineReader::StartLetter(unsigned char c) {
  const char letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  m_skipLevel = false;
  // Nothing of a number has followed the last letter yet.
  const bool bare = m_digits == 0 && !m_point && !m_signed;
  if (m_keywordLength != 0 && bare) {  // the macro word goes on
    // Letters beyond the buffer are dropped.
    if (m_keywordLength < sizeof m_keyword) m_keyword[m_keywordLength++] = letter;
    return;
  }
  if (m_letter != 0 && bare) {  // two letters in a row: a macro word
    m_keyword[0] = m_letter;
    m_keyword[1] = letter;
    m_keywordLength = 2;
    // Cleared before Unreadable, so that a macro word such as GOTO, which begins with G, does not
    // set codeUnreadable.
    m_letter = 0;
    Unreadable();
    return;
  }
  EndWord();
  m_letter = letter;
}

// Closes the word being gathered, if there is one, and clears its parts. The clearing comes last,
// as Number, EndKeyword and Unreadable still read them.
void GcodeLineReader::EndWord() {
  if (m_letter != 0 || m_keywordLength != 0) {
    const GcodeNumber number = Number();
    if (m_keywordLength != 0) {
      EndKeyword(number);
    } else if (m_digits == 0) {
      // With m_letter still set, a G or M without a number, as in "G#1", also sets codeUnreadable.
      Unreadable();  // a letter without a number
    } else {
      KeepWord(m_letter, number);
    }
  }
  m_letter = 0;
  m_keywordLength = 0;
  m_negative = m_signed = m_point = false;
  m_digits = m_decimals = 0;
  m_value = 0;
}

// Scales the digits to millionths: "12.5" is 125 with one decimal, and five more tens make
// 12500000. `ok` stays false when there are no digits or too many.
GcodeNumber GcodeLineReader::Number() const {
  GcodeNumber number;
  number.point = m_point;
  std::uint64_t value = m_value;
  int decimals = m_decimals;
  // Zeros at the end beyond the sixth decimal cost nothing: 1.50000000 is cut to 1.500000 and
  // accepted.
  while (decimals > kMaxDecimals && value % 10 == 0) {
    value /= 10;
    --decimals;
  }
  if (m_digits == 0 || m_digits > kMaxDigits || decimals > kMaxDecimals) return number;
  for (int i = decimals; i < kMaxDecimals; ++i) value *= 10;
  number.micro = m_negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  number.ok = true;
  return number;
}

void GcodeLineReader::KeepWord(char letter, const GcodeNumber& number) {
  // Bit 0 is A, bit 25 is Z. The bit is set even when the number turns out not to be ok.
  m_line.letters |= 1u << (letter - 'A');
  switch (letter) {
    case 'G':
    case 'M': {
      // Millionths in one tenth for G, in one whole for M. G54.1 is stored as 541 and M30 as 30,
      // while G1.25 and M1.5 leave a remainder and do not fit.
      const std::int64_t unit = letter == 'G' ? 100000 : 1000000;
      const bool fits =
          number.ok && number.micro >= 0 && number.micro % unit == 0 && number.micro / unit < 10000;
      std::int16_t* codes = letter == 'G' ? m_line.g : m_line.m;
      std::uint8_t& count = letter == 'G' ? m_line.gCount : m_line.mCount;
      const int capacity = letter == 'G' ? GcodeLine::kMaxG : GcodeLine::kMaxM;
      // A code beyond the array's capacity is not stored, but the flag tells that the list is
      // incomplete.
      if (!fits || count == capacity) {
        m_line.codeUnreadable = true;
        Unreadable();
      } else {
        codes[count++] = static_cast<std::int16_t>(number.micro / unit);
      }
      break;
    }
    case 'Z':
      // The last Z of a line wins, as with the other letters below.
      m_line.z = number;
      break;
    case 'R':
      m_line.r = number;
      break;
    case 'N':
      m_line.n = number;
      break;
    case 'P':
      m_line.p = number;
      break;
    case 'H':
      m_line.h = number;
      break;
    default:
      break;
  }
}

void GcodeLineReader::EndKeyword(const GcodeNumber& number) {
  const std::string_view keyword(m_keyword, m_keywordLength);
  if (keyword == "GOTO") {
    m_line.gotoWord = true;
    // Without digits, as in "GOTO#1", the target is left unset.
    if (m_digits != 0) m_line.gotoTarget = number;
  } else if (keyword == "WHILE" || keyword == "DO" || keyword == "END") {
    m_line.loopWord = true;
  }
}

void GcodeLineReader::Unreadable() {
  m_line.unreadable = true;
  // A G or M word whose number cannot be read: what it sets is unknown.
  if (m_letter == 'G' || m_letter == 'M') m_line.codeUnreadable = true;
}

}  // namespace zarvel
