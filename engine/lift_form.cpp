/*
 * Works out the text to insert where a lift stood, and how the bytes after it pass: untouched,
 * dropped up to the line feed, or wrapped in parentheses. OnLift gives the text for the lift and
 * sets m_zone; Step then takes the following bytes a run at a time, as the zone decides; OnEnd
 * closes what is still open. The zone outlives each call, so calls must come in program order, and
 * a comment or deletion can span blocks.
 */
#include "lift_form.h"

#include <cstring>

#include "compaction.h"

namespace zarvel {
namespace {

bool IsLineByte(unsigned char c) {
  return c == '\r' || c == '\n';
}

// The first byte of [bytes, bytes + size) that is one of `stops`, or size.
std::size_t FirstOf(const unsigned char* bytes, std::size_t size, std::string_view stops) {
  for (std::size_t i = 0; i < size; ++i) {
    if (stops.find(static_cast<char>(bytes[i])) != std::string_view::npos) return i;
  }
  return size;
}

}  // namespace

std::string_view LiftFormEditor::OnLift() {
  switch (m_form) {
    case LiftForm::kApostrophe:
      return "'";
    case LiftForm::kSemicolon:
      return ";";
    case LiftForm::kDelete:
      if (m_zone == Zone::kDeleting) return {};
      // "X1", a lift, then "abc\r\n" gives "X1\r\n": the line break goes in here, and Step drops
      // "abc\r\n" with its own.
      m_zone = Zone::kDeleting;
      if (m_atLineStart) return {};
      m_atLineStart = true;
      return "\r\n";
    case LiftForm::kParen:
      break;
  }
  switch (m_zone) {
    case Zone::kOurs:
      // A second lift inside our comment splits it in two; inside the program's own comment
      // nothing is added.
      return ")(";
    case Zone::kTheirs:
      return {};
    default:
      m_zone = Zone::kOurs;
      return "(";
  }
}

// Outside kNone and kDeleting the first byte is read unchecked, so size must be at least 1.
FormStep LiftFormEditor::Step(const unsigned char* bytes, std::size_t size) {
  switch (m_zone) {
    case Zone::kNone:
      // Only kDelete reads m_atLineStart in OnLift, so the other forms skip the scan.
      if (m_form == LiftForm::kDelete) Follow(bytes, size);
      return {size, false, {}};
    case Zone::kDeleting: {
      const void* lineFeed = std::memchr(bytes, '\n', size);
      if (!lineFeed) return {size, true, {}};
      m_zone = Zone::kNone;
      return {static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - bytes) + 1,
              true,
              {}};
    }
    case Zone::kOurs:
      return InOurs(bytes, size);
    case Zone::kTheirs:
      return InTheirs(bytes, size);
    case Zone::kOutside:
      return Outside(bytes, size);
  }
  return {size, false, {}};
}

std::string_view LiftFormEditor::OnEnd() {
  if (m_zone != Zone::kOurs) return {};
  m_zone = Zone::kNone;
  return ")";
}

// Our comment closes before a comment of the program's own, a ";" or the
// line's end; a ")" of the program's own closes it as it stands.
FormStep LiftFormEditor::InOurs(const unsigned char* bytes, std::size_t size) {
  // In the parenthesis form, a lift followed by "X1(A)Y2\n" becomes "(X1)(A)(Y2)\n".
  const std::size_t text = FirstOf(bytes, size, std::string_view("()\r\n;", 5));
  if (text > 0) return {text, false, {}};
  switch (bytes[0]) {
    case '(':
      m_zone = Zone::kTheirs;
      return {1, false, ")"};
    case ')':
      m_zone = Zone::kOutside;
      return {1, false, {}};
    case ';':
      m_zone = Zone::kNone;
      return {1, false, ")"};
    default:
      return EndZone(bytes[0], ")");
  }
}

FormStep LiftFormEditor::InTheirs(const unsigned char* bytes, std::size_t size) {
  const std::size_t text = FirstOf(bytes, size, ")\r\n");
  if (text > 0) return {text, false, {}};
  if (bytes[0] == ')') {
    m_zone = Zone::kOutside;
    return {1, false, {}};
  }
  return EndZone(bytes[0], {});
}

FormStep LiftFormEditor::Outside(const unsigned char* bytes, std::size_t size) {
  const unsigned char c = bytes[0];
  // Marks pass without opening a comment, since they are no text to wrap.
  if (c == kMarkByte) {
    std::size_t marks = 1;
    while (marks < size && bytes[marks] == kMarkByte) ++marks;
    return {marks, false, {}};
  }
  if (IsLineByte(c)) return EndZone(c, {});
  if (c == '(') {
    m_zone = Zone::kTheirs;
    return {1, false, {}};
  }
  if (c == ';') {
    m_zone = Zone::kNone;
    return {1, false, {}};
  }
  // Text, or a ")" of no comment, which then closes an empty one.
  if (c != ')') m_zone = Zone::kOurs;
  return {1, false, "("};
}

FormStep LiftFormEditor::EndZone(unsigned char lineByte, std::string_view insert) {
  m_zone = Zone::kNone;
  m_atLineStart = lineByte == '\n';
  return {1, false, insert};
}

// The last byte kept, the mark byte not counted.
void LiftFormEditor::Follow(const unsigned char* bytes, std::size_t size) {
  // A block of nothing but marks leaves m_atLineStart as earlier bytes set it.
  for (std::size_t i = size; i > 0; --i) {
    if (bytes[i - 1] != kMarkByte) {
      m_atLineStart = bytes[i - 1] == '\n';
      return;
    }
  }
}

}  // namespace zarvel
