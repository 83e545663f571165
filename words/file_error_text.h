#pragma once

// The words of a FileError: in Chinese for the dialog, in zarvel-cli's own
// language for its report. The system's part (an errno or a Win32 error)
// comes in the system's language.

#include <string>

#include "file_system.h"

namespace zarvel {

// The system's text for its error number (strerror; FormatMessage on Windows).
std::string SystemErrorText(int code);

// The cause of `error` for the dialog, with where a failure kept a file.
std::string DialogFileErrorCause(const FileError& error);

// The text of the error box for a file that could not be read, created or
// written: a heading, the file's full path and the cause, each on a line.
std::string FileErrorText(const FileError& error);

// The cause of `error` as zarvel-cli says it, with where a file was kept.
std::string FileErrorCause(const FileError& error);

// "FILE: cause", zarvel-cli's line for a file that failed.
std::string DescribeFileError(const FileError& error);

}  // namespace zarvel
