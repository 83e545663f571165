#include "gcode_line_reader.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr std::uint32_t kValued = LetterMask("GMZRNPHS");

// Keeps the value of a word of a kValued letter; false when a G or M code
// cannot be held.
[[gnu::always_inline]] inline bool KeepValue(GcodeLine* line, char letter,
                                             const GcodeNumber& number) {
  switch (letter) {
    case 'G':
    case 'M': {
      const std::int64_t unit = letter == 'G' ? 100000 : 1000000;
      const bool fits =
          number.ok && number.micro >= 0 && number.micro % unit == 0 && number.micro / unit < 10000;
      std::int16_t* codes = letter == 'G' ? line->g : line->m;
      std::uint8_t& count = letter == 'G' ? line->gCount : line->mCount;
      const int capacity = letter == 'G' ? GcodeLine::kMaxG : GcodeLine::kMaxM;
      if (!fits || count == capacity) return false;
      codes[count++] = static_cast<std::int16_t>(number.micro / unit);
      return true;
    }
    case 'Z':
      line->z = number;
      return true;
    case 'R':
      line->r = number;
      return true;
    case 'N':
      line->n = number;
      return true;
    case 'P':
      line->p = number;
      return true;
    case 'H':
      line->h = number;
      return true;
    case 'S':
      line->s = number;
      return true;
    default:
      return true;
  }
}

// For ReadCompactLine: the letter bits, and what stops its plain loop.
constexpr std::uint32_t kLetterBits = (1u << 26) - 1;
constexpr std::uint32_t kValuedBit = 1u << 26;
constexpr std::uint32_t kStopBit = 1u << 27;
constexpr std::uint32_t kOtherBit = 1u << 28;
constexpr std::uint32_t kSignBit = 1u << 29;
constexpr std::uint32_t kPointBit = 1u << 30;

constexpr std::array<std::uint32_t, 256> MakeCompactTable() {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = kOtherBit;
  for (int c = '0'; c <= '9'; ++c) table[c] = 0;
  table['.'] = kPointBit;
  table['+'] = table['-'] = kSignBit;
  for (int c = 'A'; c <= 'Z'; ++c) {
    const std::uint32_t bit = 1u << (c - 'A');
    table[c] = table[c + 32] = (kValued & bit) != 0 ? bit | kValuedBit : bit;
  }
  table['\r'] = table['\n'] = kStopBit;
  return table;
}

constexpr std::array<std::uint32_t, 256> kCompact = MakeCompactTable();

bool Contains(const std::int16_t* codes, int count, int code) {
  for (int i = 0; i < count; ++i) {
    if (codes[i] == code) return true;
  }
  return false;
}

}  // namespace

void GcodeLine::Clear() {
  letters = 0;
  gCount = mCount = 0;
  gotoTarget.ok = false;
  unreadable = codeUnreadable = blockSkip = percent = gotoWord = loopWord = false;
}

bool GcodeLine::HasG(int tenths) const {
  return Contains(g, gCount, tenths);
}

bool GcodeLine::HasM(int code) const {
  return Contains(m, mCount, code);
}

void GcodeLineReader::Read(const unsigned char* p, const unsigned char* end) {
  if (m_finished) StartLine();
  while (p < end) {
    if (m_comment != Comment::kNone) {
      p = PassComment(p, end);
      continue;
    }
    const unsigned char c = *p++;
    switch (kClasses[c]) {
      case kDigit:
        p = ReadDigits(c, p, end);
        break;
      case kLetter:
        if (m_keywordLength != 0 || (m_letter != 0 && m_digits == 0 && !m_point && !m_signed)) {
          StartLetter(c);  // a macro word
        } else {
          EndWord();  // one that blanks or the span's end left open
          p = ReadWord(c, p, end);
        }
        break;
      case kBlank:
        break;
      case kPoint:
        ReadPoint();
        break;
      case kSign:
        ReadSign(c);
        break;
      default:
        ReadMark(kClasses[c]);
        break;
    }
  }
}

// In a comment, the bytes from `p` up to its end: after its ")", or `end`
// when it runs on (a comment to the line's end always does).
const unsigned char* GcodeLineReader::PassComment(const unsigned char* p,
                                                  const unsigned char* end) {
  if (m_comment == Comment::kToLineEnd) return end;
  const void* close = std::memchr(p, ')', static_cast<std::size_t>(end - p));
  if (close == nullptr) return end;
  m_comment = Comment::kNone;
  return static_cast<const unsigned char*>(close) + 1;
}

// The digit `c` and those after it, up to `end`: the number of the word
// being read; where they end.
const unsigned char* GcodeLineReader::ReadDigits(unsigned char c, const unsigned char* p,
                                                 const unsigned char* end) {
  if (m_letter == 0 && m_keywordLength == 0) {
    if (!m_skipLevel) Unreadable();  // a number without a letter
    return p;
  }
  for (unsigned char d = c;;) {
    if (m_digits < kGcodeMaxDigits) m_value = m_value * 10 + (d - '0');
    if (m_digits < 255) ++m_digits;
    if (m_point && m_decimals < 255) ++m_decimals;
    if (p == end || kClasses[*p] != kDigit) return p;
    d = *p++;
  }
}

void GcodeLineReader::ReadPoint() {
  if (m_letter == 0 && m_keywordLength == 0) {
    Unreadable();
  } else if (m_point) {
    EndWord();
    Unreadable();
  } else {
    m_point = true;
  }
}

void GcodeLineReader::ReadSign(unsigned char c) {
  if ((m_letter == 0 && m_keywordLength == 0) || m_signed || m_digits != 0 || m_point) {
    EndWord();
    Unreadable();
  } else {
    m_signed = true;
    m_negative = c == '-';
  }
}

// A byte that ends the word being read and says something of the line: a
// comment begins, a block skip, a "%"; any other is unreadable.
void GcodeLineReader::ReadMark(std::uint8_t byteClass) {
  EndWord();
  switch (byteClass) {
    case kParen:
      m_comment = Comment::kParen;
      break;
    case kToLineEnd:
      m_comment = Comment::kToLineEnd;
      break;
    case kSlash:
      m_line.blockSkip = true;
      m_skipLevel = true;
      break;
    case kPercent:
      m_line.percent = true;
      break;
    default:
      Unreadable();
      break;
  }
}

const GcodeLine& GcodeLineReader::Finish() {
  if (m_finished) StartLine();
  EndWord();
  m_finished = true;
  return m_line;
}

// Clears what a line read: the values count only where their letter is set.
void GcodeLineReader::StartLine() {
  m_line.Clear();
  m_comment = Comment::kNone;
  m_skipLevel = false;
  m_finished = false;
}

// A word read where it stands, number and all, as most words are written;
// what blanks or the span's end interrupt is left to the byte loop.
const unsigned char* GcodeLineReader::ReadWord(unsigned char c, const unsigned char* p,
                                               const unsigned char* end) {
  m_letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  m_skipLevel = false;
  if (p < end && kClasses[*p] == kSign) {
    m_signed = true;
    m_negative = *p++ == '-';
  }
  std::uint64_t value = 0;
  unsigned digits = 0;
  unsigned decimals = 0;
  for (; p < end && kClasses[*p] == kDigit; ++p, ++digits) {
    if (digits < kGcodeMaxDigits) value = value * 10 + (*p - '0');
  }
  if (p < end && *p == '.') {
    m_point = true;
    for (++p; p < end && kClasses[*p] == kDigit; ++p, ++digits, ++decimals) {
      if (digits < kGcodeMaxDigits) value = value * 10 + (*p - '0');
    }
  }
  m_value = value;
  m_digits = static_cast<std::uint8_t>(digits < 255 ? digits : 255);
  m_decimals = static_cast<std::uint8_t>(decimals < 255 ? decimals : 255);
  if (digits != 0 && p < end) {
    const std::uint8_t next = kClasses[*p];
    if (next == kLetter || next == kParen || next == kToLineEnd) EndWord();  // complete
  }
  return p;
}

void GcodeLineReader::StartLetter(unsigned char c) {
  const char letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  m_skipLevel = false;
  const bool bare = m_digits == 0 && !m_point && !m_signed;
  if (m_keywordLength != 0 && bare) {  // the macro word goes on
    if (m_keywordLength < sizeof m_keyword) m_keyword[m_keywordLength++] = letter;
    return;
  }
  if (m_letter != 0 && bare) {  // two letters in a row: a macro word
    m_keyword[0] = m_letter;
    m_keyword[1] = letter;
    m_keywordLength = 2;
    m_letter = 0;
    Unreadable();
    return;
  }
  EndWord();
  m_letter = letter;
}

void GcodeLineReader::EndWord() {
  if (m_letter != 0 || m_keywordLength != 0) {
    if (m_keywordLength != 0) {
      EndKeyword(Number());
    } else if (m_digits == 0) {
      Unreadable();  // a letter without a number
    } else {
      KeepWord(m_letter);
    }
  }
  m_letter = 0;
  m_keywordLength = 0;
  m_negative = m_signed = m_point = false;
  m_digits = m_decimals = 0;
  m_value = 0;
}

GcodeNumber GcodeLineReader::Number() const {
  return MakeGcodeNumber(m_value, m_digits, m_decimals, m_point, m_negative);
}

void GcodeLineReader::KeepWord(char letter) {
  m_line.letters |= 1u << (letter - 'A');
  if (((kValued >> (letter - 'A')) & 1u) == 0) return;
  if (!KeepValue(&m_line, letter, Number())) {
    m_line.codeUnreadable = true;
    Unreadable();
  }
}

void GcodeLineReader::EndKeyword(const GcodeNumber& number) {
  const std::string_view keyword(m_keyword, m_keywordLength);
  if (keyword == "GOTO") {
    m_line.gotoWord = true;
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

namespace zarvel {

namespace {

// The number of a word whose value counts, from `q` (after its letter):
// sign, digits, point, digits. Where it ends; nullptr without a digit.
[[gnu::always_inline]] inline const unsigned char* ReadValue(const unsigned char* q,
                                                             const unsigned char* end,
                                                             GcodeNumber* number) {
  const bool negative = q < end && *q == '-';
  if (q < end && (*q == '-' || *q == '+')) ++q;
  std::uint64_t value = 0;
  unsigned digits = 0;
  unsigned decimals = 0;
  for (; q < end && static_cast<unsigned>(*q - '0') < 10; ++q, ++digits) {
    if (digits < kGcodeMaxDigits) value = value * 10 + (*q - '0');
  }
  const bool point = q < end && *q == '.';
  if (point) {
    for (++q; q < end && static_cast<unsigned>(*q - '0') < 10; ++q, ++digits, ++decimals) {
      if (digits < kGcodeMaxDigits) value = value * 10 + (*q - '0');
    }
  }
  if (digits == 0) return nullptr;
  *number = MakeGcodeNumber(value, digits, decimals, point, negative);
  return q;
}

// A byte at a time: one table look-up per byte, branching only at the
// words whose value counts and at the line end.
bool ReadCompactNarrow(const unsigned char* p, const unsigned char* end, GcodeLine* line,
                       const unsigned char** lineEnd) {
  std::uint32_t letters = 0;
  bool letterOpen = false;   // a word without a digit yet
  bool afterLetter = false;  // the last byte was a letter
  bool pointSeen = false;    // the word has its point
  bool malformed = false;
  // A digit, sign or point before any letter: the byte reader decides.
  if (p < end && (kCompact[*p] & (kValuedBit | kStopBit | kOtherBit | kLetterBits)) == 0) {
    return false;
  }
  for (; p < end; ++p) {
    const std::uint32_t entry = kCompact[*p];
    if ((entry & (kValuedBit | kStopBit | kOtherBit)) == 0) {  // digits, signs, points, letters
      const bool letter = (entry & kLetterBits) != 0;
      const bool sign = (entry & kSignBit) != 0;
      const bool dot = (entry & kPointBit) != 0;
      // no word without digits, a sign only right after its letter, one point
      malformed |= (letterOpen & letter) | (sign & !afterLetter) | (dot & pointSeen);
      letterOpen = letter | (letterOpen & (sign | dot));
      afterLetter = letter;
      pointSeen = (pointSeen & !letter) | dot;
      letters |= entry;
      continue;
    }
    if ((entry & (kStopBit | kOtherBit)) != 0) break;
    if (letterOpen) return false;
    const char letter = static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
    GcodeNumber number;
    const unsigned char* q = ReadValue(p + 1, end, &number);
    if (q == nullptr || q == end || (kCompact[*q] & (kLetterBits | kStopBit)) == 0) return false;
    if (!KeepValue(line, letter, number)) return false;
    letters |= entry & kLetterBits;
    p = q - 1;
    letterOpen = afterLetter = pointSeen = false;
  }
  if (p == end || letterOpen || malformed || (kCompact[*p] & kStopBit) == 0) return false;
  if (*p == '\r') {
    if (p + 1 == end || p[1] != '\n') return false;
    ++p;
  }
  line->letters = letters & kLetterBits;
  *lineEnd = p;
  return true;
}

#if defined(__SSE2__)

// The bytes of `v` in [low, low + count), as a mask.
std::uint32_t InRange(__m128i v, char low, char count) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 128)));
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)))));
}

std::uint32_t Equal(__m128i v, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// The class masks of `chunks` times 16 bytes.
struct Masks {
  std::uint64_t lf = 0, cr = 0, letter = 0, digit = 0, sign = 0, point = 0;
};

template <int kChunks>
Masks Classify(const unsigned char* p) {
  const __m128i caseMask = _mm_set1_epi8(static_cast<char>(0xDF));
  Masks masks;
  for (int i = 0; i < kChunks; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const int shift = 16 * i;
    masks.lf |= std::uint64_t{Equal(v, '\n')} << shift;
    masks.cr |= std::uint64_t{Equal(v, '\r')} << shift;
    masks.letter |= std::uint64_t{InRange(_mm_and_si128(v, caseMask), 'A', 26)} << shift;
    masks.digit |= std::uint64_t{InRange(v, '0', 10)} << shift;
    masks.sign |= std::uint64_t{Equal(v, '-') | Equal(v, '+')} << shift;
    masks.point |= std::uint64_t{Equal(v, '.')} << shift;
  }
  return masks;
}

// 16 bytes at a time: masks of the byte classes, the words checked on the
// masks; only the letters are visited one by one.
template <int kChunks>
bool ReadCompactWide(const unsigned char* p, const unsigned char* end, GcodeLine* line,
                     const unsigned char** lineEnd) {
  const Masks m = Classify<kChunks>(p);
  if (m.lf == 0) {  // a longer line
    if (kChunks == 2 && end - p >= 64) return ReadCompactWide<4>(p, end, line, lineEnd);
    return ReadCompactNarrow(p, end, line, lineEnd);
  }
  const int length = __builtin_ctzll(m.lf);
  std::uint64_t body = (std::uint64_t{1} << length) - 1;
  if (length > 0 && ((m.cr >> (length - 1)) & 1u) != 0) body &= ~(std::uint64_t{1} << (length - 1));
  const std::uint64_t letter = m.letter & body;
  const std::uint64_t digit = m.digit & body;
  const std::uint64_t sign = m.sign & body;
  const std::uint64_t point = m.point & body;
  if ((letter | digit | sign | point) != body) return false;
  if (body != 0 && (letter & 1u) == 0) return false;  // a word's letter comes first
  // each word: its letter, an optional sign and point, then a digit
  const std::uint64_t started = letter & ((digit >> 1) | ((sign | point) >> 1 & digit >> 2) |
                                          (sign >> 1 & point >> 2 & digit >> 3));
  if (started != letter || (sign & ~(letter << 1)) != 0) return false;
  for (std::uint64_t points = point; points != 0;) {  // one point per word
    const int at = __builtin_ctzll(points);
    points &= points - 1;
    if (points == 0) break;
    const std::uint64_t between =
        ((std::uint64_t{1} << __builtin_ctzll(points)) - 1) & ~((std::uint64_t{2} << at) - 1);
    if ((letter & between) == 0) return false;
  }
  std::uint32_t letters = 0;
  for (std::uint64_t rest = letter; rest != 0; rest &= rest - 1) {
    const int at = __builtin_ctzll(rest);
    const std::uint32_t bit = 1u << ((p[at] & 0xDF) - 'A');
    letters |= bit;
    if ((kValued & bit) == 0) continue;
    GcodeNumber number;
    ReadValue(p + at + 1, p + length, &number);
    if (!KeepValue(line, static_cast<char>(p[at] & 0xDF), number)) return false;
  }
  line->letters = letters;
  *lineEnd = p + length;
  return true;
}

#endif

}  // namespace

GcodeNumber ReadCompactNumber(const unsigned char* data, const unsigned char* end) {
  GcodeNumber number;
  ReadValue(data, end, &number);
  return number;
}

bool ReadCompactLine(const unsigned char* p, const unsigned char* end, GcodeLine* line,
                     const unsigned char** lineEnd) {
  line->Clear();
#if defined(__SSE2__)
  if (end - p >= 32) return ReadCompactWide<2>(p, end, line, lineEnd);
#endif
  return ReadCompactNarrow(p, end, line, lineEnd);
}

}  // namespace zarvel
