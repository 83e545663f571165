/*
 * Picks the Chinese sentence for a job's status or a convert's note and fills in the numbers and
 * the path where the sentence has any.
 */
#include "outcome_words.h"

#include "zarvel_texts.h"

namespace zarvel {

std::string SizeNoticeText(std::uint32_t limitMb) {
  return texts::kSizeNoticeBefore + std::to_string(limitMb) + texts::kSizeNoticeAfter;
}

// An unreadable size and a failed open read the same to the user. The statuses listed last return
// an empty string, so a caller has to allow for that before showing the result.
std::string FailureText(JobStatus status) {
  switch (status) {
    case JobStatus::kSizeRefused:
      return texts::kFileTooLarge;
    case JobStatus::kSizeUnreadable:
    case JobStatus::kOpenFailed:
      return texts::kOpenFailed;
    case JobStatus::kNoWorkingCopy:
      return texts::kCreateFailed;
    case JobStatus::kChanged:
      return texts::kFileChanged;
    case JobStatus::kAnalysed:
    case JobStatus::kConverted:
    case JobStatus::kNothingToConvert:
    case JobStatus::kDiffed:
    case JobStatus::kRefused:
    case JobStatus::kFailed:
      break;
  }
  return {};
}

std::string NoteText(const Note& note) {
  switch (note.kind) {
    case Note::kSizeLimit:
      return SizeNoticeText(note.limitMb);
    case Note::kNoLifts:
      return texts::kNoLifts;
    case Note::kNoToolParam:
      return texts::kNoToolParam;
    case Note::kToolParamNotOwnLine:
      return texts::kToolParamNotOwnLine;
  }
  return {};
}

std::string ConvertedMessage(std::string_view path, std::uint32_t liftsKept) {
  std::string text = texts::kConvertedBefore;
  text += path;
  text += texts::kConvertedAfter;
  // With a count of zero the message ends at "已转换".
  if (liftsKept != 0) text += texts::kKeptBefore + std::to_string(liftsKept) + texts::kKeptAfter;
  return text;
}

}  // namespace zarvel
