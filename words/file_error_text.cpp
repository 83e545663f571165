/*
 * Turns a FileError or a Recovery into text for two readers: the dialog, from fixed Chinese
 * constants, and zarvel-cli, from English keys looked up when the sentence is built. Each reader
 * has one table for causes and one for where a file was kept. CauseOf then chooses between the
 * table's cause and the system's own text, and the public functions put the path, the cause and
 * the kept file together.
 */
#include "file_error_text.h"

#include "cli_words.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using Code = FileError::Code;
using Kept = FileError::Kept;

// The three kinds of change share one sentence here, while CliCause tells them apart. kNone and
// kSystem give an empty string; for kSystem CauseOf puts the system's text in its place.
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

// Each phrase opens with its own "；" and ends just before the file name, so the caller appends
// keptAs directly, with no separator.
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

// zarvel-cli's words, looked up in the user's language where they are said.
const char* CliCause(Code code) {
  switch (code) {
    case Code::kInUse:
      return N_("in use by another program");
    case Code::kChanged:
      return N_("changed by another program since it was read");
    case Code::kChangedWhileRead:
      return N_("changed by another program while it was read");
    case Code::kChangedWhileWritten:
      return N_("changed by another program while it was written");
    case Code::kCut:
      return N_("cut by another program");
    case Code::kReadingsDiffer:
      return N_("two readings of the program differ");
    case Code::kTaken:
      return N_("the name is taken");
    case Code::kAllNamesTaken:
      return N_("every backup name up to this one is taken");
    case Code::kNoLinks:
      return N_("the file system cannot give a file a second name");
    case Code::kOutputFailed:
      return N_("the diff could not be written");
    case Code::kNone:
    case Code::kSystem:
      break;
  }
  return "";
}

// Each phrase but the empty one holds a single %s, which FileErrorCause fills with keptAs, so a
// reworded phrase has to keep it.
const char* CliKept(Kept kept) {
  switch (kept) {
    case Kept::kConverted:
      return N_("the converted program is kept in %s");
    case Kept::kProgram:
      return N_("the program is kept in %s");
    case Kept::kOriginal:
      return N_("the original is kept in %s");
    case Kept::kNothing:
      break;
  }
  return "";
}

// The system's text where the error carries one, else `ours`.
std::string CauseOf(const FileError& error, const char* ours) {
  // kNoLinks can come with a system error or without: with a nonzero number the system's text
  // wins, with zero `ours` is used. kSystem takes the system's text whatever the number.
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

std::string AfterCommitText(const FileError& error) {
  return std::string(texts::kAfterCommitWarning) + "\n" + error.path + "\n" +
         DialogFileErrorCause(error);
}

std::string FileErrorCause(const FileError& error) {
  std::string cause = CauseOf(error, cli::Words(CliCause(error.code)));
  if (error.kept != Kept::kNothing) {
    // The separator between the parts of a cause.
    cause += cli::Words("; ");
    cause += cli::WordsWith(CliKept(error.kept), {error.keptAs});
  }
  return cause;
}

std::string DescribeFileError(const FileError& error) {
  return error.path + ": " + FileErrorCause(error);
}

std::string DescribeRecovery(const Recovery& recovery) {
  // A recovery whose failure is not set means the original was put back; otherwise the failure's
  // own "path: cause" goes inside the brackets.
  if (!recovery.failure.Failed()) {
    return cli::WordsWith(
        "%s: an earlier run was stopped while it rewrote the program in place; the original is "
        "back",
        {recovery.program});
  }
  return cli::WordsWith(
      "%s: an earlier run was stopped while it rewrote the program in place; the original could "
      "not be put back (%s)",
      {recovery.program, DescribeFileError(recovery.failure)});
}

// The heading names the program only, so on failure the cause follows without failure.path, which
// DescribeRecovery does include.
std::string RecoveryText(const Recovery& recovery) {
  const std::string heading = std::string(texts::kRecoveryHeading) + "\n" + recovery.program + "\n";
  if (!recovery.failure.Failed()) return heading + texts::kRecoveryRestored;
  return heading + DialogFileErrorCause(recovery.failure);
}

}  // namespace zarvel
