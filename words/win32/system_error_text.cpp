/*
 * Casts the code to Windows' unsigned error type and delegates the wording.
 */
#include "file_error_text.h"
#include "win32_text.h"

namespace zarvel {

std::string SystemErrorText(int code) {
  return win32::ErrorText(static_cast<unsigned long>(code));
}

}  // namespace zarvel
