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

// What the dialog adds to the converted message when the program's folder
// could not be flushed after the rename: the warning, the folder and the
// cause, each on a line.
std::string AfterCommitText(const FileError& error);

// zarvel-cli's line for a program whose original a run put back (or could
// not) after an earlier run was stopped while rewriting it in place.
std::string DescribeRecovery(const Recovery& recovery);

// The same for the dialog's box: a heading, the program, what was done.
std::string RecoveryText(const Recovery& recovery);

}  // namespace zarvel
