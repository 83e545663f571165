#include <locale.h>

#include <cstring>

#include "cli_words.h"
#include "file_error_text.h"

namespace zarvel {

std::string SystemErrorText(int code) {
  if (!cli::WordsInEnglish()) return std::strerror(code);
  // The C library's English, whatever the user's locale.
  const locale_t english = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (english == static_cast<locale_t>(0)) return std::strerror(code);
  std::string text = ::strerror_l(code, english);
  ::freelocale(english);
  return text;
}

}  // namespace zarvel
