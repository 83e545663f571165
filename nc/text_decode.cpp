/*
 * Checks text as UTF-8, and that check alone decides whether NcTextToUtf8 returns the bytes
 * unchanged or hands all of them to the platform's GBK decoder.
 */
#include "text_decode.h"

namespace zarvel {

// Declared here, defined once per platform.
std::string GbkToUtf8(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    unsigned char c = *p;
    int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (more < 0 || end - p <= more) return more == 0;
    unsigned int code = more == 0 ? c : c & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    static constexpr unsigned int kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and codes past the last one: C0 80 decodes to 0, below
    // the two-byte minimum of 0x80.
    if (code < kMinimum[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    p += more + 1;
  }
  return true;
}

std::string NcTextToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

}  // namespace zarvel
