/*
 * Converts GBK to UTF-8 through iconv, 256 bytes of output at a time, resuming where the last call
 * stopped until the input is used up.
 */
#include <iconv.h>

#include <string>
#include <string_view>

namespace zarvel {

std::string GbkToUtf8(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  iconv_t cd = ::iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[256];
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = ::iconv(cd, &in, &inLeft, &o, &outLeft);
    out.append(buffer, o);
    // An error after some output is met again on the next pass with an empty buffer, so a byte is
    // skipped only when nothing was written.
    if (rc == static_cast<std::size_t>(-1) && o == buffer) {
      // Neither GBK nor anything: one replacement character per bad byte.
      out += kReplacement;
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace zarvel
