#include "outcome_words.h"

#include "zarvel_texts.h"

namespace zarvel {

std::string SizeNoticeText(std::uint32_t limitMb) {
  return texts::kSizeNoticeBefore + std::to_string(limitMb) + texts::kSizeNoticeAfter;
}

std::string NoteText(const Note& note) {
  switch (note.kind) {
    case Note::kSizeLimit:
      return SizeNoticeText(note.limitMb);
    case Note::kNoLifts:
      return texts::kNoLifts;
    case Note::kNoToolParam:
      return texts::kNoToolParam;
  }
  return {};
}

std::string ConvertedMessage(std::string_view path) {
  std::string text = texts::kConvertedBefore;
  text += path;
  text += texts::kConvertedAfter;
  return text;
}

}  // namespace zarvel
