/*
 * Checks and repairs text of unknown encoding for display. Validation and escaping both walk the
 * bytes through Utf8CharLength, moving on by its result; a 0 ends the check but makes the escaper
 * write out one byte. Text that fails the check as a whole is decoded as GBK.
 */
#include "text_decode.h"

namespace zarvel {

// Declared here, defined once per platform.
std::string GbkToUtf8(std::string_view bytes);

namespace {

// The length of the valid UTF-8 character at p, or 0 where there is none.
std::size_t Utf8CharLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  const int more = c < 0x80           ? 0
                   : (c >> 5) == 0x6  ? 1
                   : (c >> 4) == 0xE  ? 2
                   : (c >> 3) == 0x1E ? 3
                                      : -1;
  // Also refuses a character cut off by the end, so the loop below never reads past it.
  if (more < 0 || end - p <= more) return 0;
  // Keeps the lead byte's payload bits: E4 B8 AD gives 4, then 0x138, then 0x4E2D.
  unsigned int code = more == 0 ? c : c & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  static constexpr unsigned int kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (C0 80 gives 0, below 0x80), surrogates and values past Unicode's last
  // code point.
  if (code < kMinimum[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return static_cast<std::size_t>(more) + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const std::size_t length = Utf8CharLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  std::string out;
  out.reserve(bytes.size());
  while (p < end) {
    const std::size_t length = Utf8CharLength(p, end);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    } else {
      out += {'\\', 'x', kHex[*p >> 4], kHex[*p & 0xF]};
      // Moves one byte only, since the next may begin a valid character.
      ++p;
    }
  }
  return out;
}

std::string NcTextToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

}  // namespace zarvel
