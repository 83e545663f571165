#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "file_error_text.h"
#include "zarvel_view.h"

namespace zarvel::test {

// One thing the dialog showed the user, in order.
struct Shown {
  enum Kind { kMessage, kSizeNotice, kFileException, kQuestion };
  Kind kind;
  std::string text;     // the message, the notice, or the failed file's path
  std::string caption;  // the notice's caption, or the exception's cause
  // A message and a file exception are owned by the dialog; the notice is not.
  bool owned;
  bool operator==(const Shown& other) const {
    return kind == other.kind && text == other.text && caption == other.caption &&
           owned == other.owned;
  }
};

// A window that plays scripted file choices and check-box states and records
// the field texts and everything shown.
class RecordingView final : public IZarvelView {
 public:
  void SetFieldText(int id, const std::string& text) override {
    fields[id] = text;
    fieldWrites.push_back({id, text});
  }
  bool IsChecked(int id) const override {
    auto it = checked.find(id);
    return it != checked.end() && it->second;
  }
  void SetChecked(int id, bool value) override { checked[id] = value; }
  void ShowMessage(const std::string& text) override {
    shown.push_back({Shown::kMessage, text, "", true});
  }
  Answer AskAboutRiskyLifts(const std::string& text) override {
    shown.push_back({Shown::kQuestion, text, "", true});
    if (answers.empty()) return Answer::kKeepRisky;  // Enter: the default button
    const Answer next = answers.front();
    answers.pop_front();
    return next;
  }
  void ShowSizeNotice(const std::string& text, const std::string& caption) override {
    shown.push_back({Shown::kSizeNotice, text, caption, false});
  }
  bool ChooseFile(const std::string& description, const std::string& pattern,
                  std::string* path) override {
    filters.push_back(description + "|" + pattern);
    if (choices.empty()) return false;
    std::string next = choices.front();
    choices.pop_front();
    if (next.empty()) return false;  // "" plays a cancel
    *path = next;
    return true;
  }
  void ReportFileException(const FileError& error) override {
    shown.push_back({Shown::kFileException, error.path, DialogFileErrorCause(error), true});
  }
  void ShowToolpath(const Drawing& picture, const std::string& caption) override {
    pictures.push_back(picture);
    pictureCaptions.push_back(caption);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    return texts;
  }
  std::string Field(int id) const {
    auto it = fields.find(id);
    return it == fields.end() ? std::string() : it->second;
  }

  std::deque<std::string> choices;  // the next file choices; "" cancels
  std::deque<Answer> answers;       // the next questions' answers; none: 是
  std::map<int, bool> checked;
  std::map<int, std::string> fields;
  std::vector<std::pair<int, std::string>> fieldWrites;
  std::vector<Shown> shown;
  std::vector<Drawing> pictures;  // ShowToolpath, in order
  std::vector<std::string> pictureCaptions;
  std::vector<std::string> filters;
};

}  // namespace zarvel::test
