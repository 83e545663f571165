#include "file_error_text.h"

#include "zarvel_texts.h"

namespace zarvel {
namespace {

using Code = FileError::Code;
using Kept = FileError::Kept;

const char* DialogCause(Code code) {
  switch (code) {
    case Code::kInUse:
      return texts::kCauseInUse;
    case Code::kChanged:
    case Code::kChangedWhileRead:
    case Code::kChangedWhileWritten:
      return texts::kCauseChanged;
    case Code::kCut:
      return texts::kCauseCut;
    case Code::kReadingsDiffer:
      return texts::kCauseReadingsDiffer;
    case Code::kTaken:
      return texts::kCauseTaken;
    case Code::kAllNamesTaken:
      return texts::kCauseAllNamesTaken;
    case Code::kNoLinks:
      return texts::kCauseNoLinks;
    case Code::kOutputFailed:
      return texts::kCauseOutputFailed;
    case Code::kNone:
    case Code::kSystem:
      break;
  }
  return "";
}

const char* DialogKept(Kept kept) {
  switch (kept) {
    case Kept::kConverted:
      return texts::kKeptConverted;
    case Kept::kProgram:
      return texts::kKeptProgram;
    case Kept::kOriginal:
      return texts::kKeptOriginal;
    case Kept::kNothing:
      break;
  }
  return "";
}

const char* CliCause(Code code) {
  switch (code) {
    case Code::kInUse:
      return "in use by another program";
    case Code::kChanged:
      return "changed by another program since it was read";
    case Code::kChangedWhileRead:
      return "changed by another program while it was read";
    case Code::kChangedWhileWritten:
      return "changed by another program while it was written";
    case Code::kCut:
      return "cut by another program";
    case Code::kReadingsDiffer:
      return "two readings of the program differ";
    case Code::kTaken:
      return "the name is taken";
    case Code::kAllNamesTaken:
      return "every backup name up to this one is taken";
    case Code::kNoLinks:
      return "the file system cannot give a file a second name";
    case Code::kOutputFailed:
      return "the diff could not be written";
    case Code::kNone:
    case Code::kSystem:
      break;
  }
  return "";
}

const char* CliKept(Kept kept) {
  switch (kept) {
    case Kept::kConverted:
      return "; the converted program is kept in ";
    case Kept::kProgram:
      return "; the program is kept in ";
    case Kept::kOriginal:
      return "; the original is kept in ";
    case Kept::kNothing:
      break;
  }
  return "";
}

// The system's text where the error carries one, else `ours`.
std::string CauseOf(const FileError& error, const char* ours) {
  const bool system = error.code == Code::kSystem || (error.code == Code::kNoLinks && error.system);
  return system ? SystemErrorText(error.system) : ours;
}

}  // namespace

std::string DialogFileErrorCause(const FileError& error) {
  std::string cause = CauseOf(error, DialogCause(error.code));
  if (error.kept != Kept::kNothing) cause += DialogKept(error.kept) + error.keptAs;
  return cause;
}

std::string FileErrorText(const FileError& error) {
  return std::string(texts::kFileErrorHeading) + "\n" + error.path + "\n" +
         DialogFileErrorCause(error);
}

std::string FileErrorCause(const FileError& error) {
  std::string cause = CauseOf(error, CliCause(error.code));
  if (error.kept != Kept::kNothing) cause += CliKept(error.kept) + error.keptAs;
  return cause;
}

std::string DescribeFileError(const FileError& error) {
  return error.path + ": " + FileErrorCause(error);
}

}  // namespace zarvel
