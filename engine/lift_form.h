#pragma once

// How a removed lift shows in the converted program. Removing a lift takes
// out its "G00Z<safe>" CR LF "Z" and leaves the rest of its Z line to be
// read as a comment; the form says how:
//
// - kApostrophe: an apostrophe in the lift's place ("'2.");
// - kSemicolon: a semicolon in its place (";2.");
// - kParen: the rest of the line, up to its CR or LF, in parentheses
//   ("(2.)"); a comment of its own on that line stays one, the text around
//   it gets parentheses of its own ("(2.)(a)(X5.)"), and a ";" ends ours;
// - kDelete: nothing; the rest of the line goes with its LF, and words
//   before the lift on its line stay on a line of their own (a CR LF
//   after them).
//
// In every form the line reads as the apostrophe form's does: what that
// form leaves outside a comment is outside one in every form, and what it
// comments out is a comment or gone. The rest of the line is the result's:
// the bytes kept, up to the first LF kept; the mark byte, a tool-parameter
// run and other lifts left out of it are no part of it.

#include <cstddef>
#include <string_view>

namespace zarvel {

enum class LiftForm { kApostrophe, kDelete, kParen, kSemicolon };

// One step over the bytes a conversion keeps: the first `take` of them
// (at least one) are kept or left out, with `insert` written before them.
struct FormStep {
  std::size_t take = 0;
  bool removed = false;
  std::string_view insert;
};

// Applies a form to the result as it is written, front to back: told of
// each removed lift where it stands, and handed every byte kept in order.
// The mark byte 0xFF, which every conversion leaves out, may be among the
// bytes handed over; it counts as absent. A small value: copied to go back
// to where it stood.
class LiftFormEditor {
 public:
  explicit LiftFormEditor(LiftForm form = LiftForm::kApostrophe) : m_form(form) {}

  LiftForm Form() const { return m_form; }
  // A removed lift: the bytes that stand in its place.
  std::string_view OnLift();
  // The next kept bytes [bytes, bytes + size), size > 0.
  FormStep Step(const unsigned char* bytes, std::size_t size);
  // The end of the data: the bytes that close what is open.
  std::string_view OnEnd();

 private:
  // Where the result stands on a line that a removed lift's rest is on.
  enum class Zone {
    kNone,      // no lift's rest: bytes are kept as they are
    kDeleting,  // deleted up to and with the next LF
    kOurs,      // in the comment the lift opened
    kTheirs,    // in a comment of the program's own
    kOutside,   // between comments: the next text gets parentheses
  };

  FormStep InOurs(const unsigned char* bytes, std::size_t size);
  FormStep InTheirs(const unsigned char* bytes, std::size_t size);
  FormStep Outside(const unsigned char* bytes, std::size_t size);
  FormStep EndZone(unsigned char lineByte, std::string_view insert);
  void Follow(const unsigned char* bytes, std::size_t size);

  LiftForm m_form;
  Zone m_zone = Zone::kNone;
  bool m_atLineStart = true;  // nothing kept yet, or the last byte kept is an LF
};

}  // namespace zarvel
