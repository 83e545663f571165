#include "file_error_text.h"

#include "zarvel_texts.h"

namespace zarvel {

std::string FileErrorText(const FileError& error) {
  return std::string(texts::kFileErrorHeading) + "\n" + error.path + "\n" + error.cause;
}

}  // namespace zarvel
