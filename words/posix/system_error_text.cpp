/*
 * Copies the C library's message, since a later strerror call may overwrite it.
 */
#include <cstring>

#include "file_error_text.h"

namespace zarvel {

std::string SystemErrorText(int code) {
  return std::strerror(code);
}

}  // namespace zarvel
