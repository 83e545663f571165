#pragma once

#include <string>

#include "drawing.h"
#include "file_system.h"

namespace zarvel {

// The user's answer to the question before a convert that would remove
// risky lifts.
enum class Answer { kKeepRisky, kRemoveAll, kCancel };

// What the main dialog needs of its window. Each front end implements it
// with its toolkit; tests implement it with a recorder. Texts are UTF-8.
class IZarvelView {
 public:
  virtual ~IZarvelView() = default;

  // Sets the text of edit field IDC_PATH .. IDC_LIFT_COUNT.
  virtual void SetFieldText(int id, const std::string& text) = 0;
  // Whether check box IDC_DELETE_TEMP or IDC_DELETE_TOOL is checked.
  virtual bool IsChecked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // A message owned by the dialog, captioned with the application title,
  // with an OK button and no icon.
  virtual void ShowMessage(const std::string& text) = 0;
  // A question owned by the dialog, captioned with the application title,
  // with a warning icon and the buttons 保留有风险的 (kKeepRisky, the
  // default), 全部删除 (kRemoveAll) and 取消. Closing the box answers kCancel.
  virtual Answer AskAboutRiskyLifts(const std::string& text) = 0;
  // The size notice: its own caption, no owner, no icon.
  virtual void ShowSizeNotice(const std::string& text, const std::string& caption) = 0;
  // The open-file dialog with one file type: its description and its
  // pattern ("*.nc"). False when the user cancels.
  virtual bool ChooseFile(const std::string& description, const std::string& pattern,
                          std::string* path) = 0;
  // A file could not be read, created or written: a stop-icon box owned by
  // the dialog naming the cause and the file's full path.
  virtual void ReportFileException(const FileError& error) = 0;
  // The picture of the program's toolpath in a window of its own, captioned
  // `caption`, beside the dialog; showing it again replaces it.
  virtual void ShowToolpath(const Drawing& picture, const std::string& caption) = 0;
};

}  // namespace zarvel
