#pragma once

// One running Zarvel.exe, driven from outside through its windows.

#include <windows.h>

#include <string>
#include <vector>

namespace zarvel::wine_test {

// A message box as the user sees it.
struct MessageBoxSeen {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  HWND owner = nullptr;
  bool hasIcon = false;
};

// The open-file dialog as the user sees it.
struct OpenDialogSeen {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::wstring firstFilter;  // the first entry of the file-type list
  bool readOnlyBoxShown = false;
  std::wstring initialName;  // what the file-name box holds when it opens
};

class CZarvelSession {
 public:
  CZarvelSession() = default;
  ~CZarvelSession();
  CZarvelSession(const CZarvelSession&) = delete;
  CZarvelSession& operator=(const CZarvelSession&) = delete;

  // Starts the program, with `arguments` on its command line (each quoted),
  // and waits for its main dialog.
  bool Start(const std::wstring& exePath, const std::vector<std::wstring>& arguments = {});
  HWND Main() const { return m_hMain; }
  DWORD Pid() const { return m_process.dwProcessId; }

  std::wstring Field(int id) const;
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);
  // Types into an edit field as a user would (the text replaces the old one).
  void TypeInto(int id, const std::wstring& text);

  // Clicks browse and waits for the open-file dialog; null on a timeout.
  OpenDialogSeen ClickBrowse();
  // Types the file name into the open-file dialog and presses its OK.
  bool ChooseFile(const OpenDialogSeen& dialog, const std::wstring& path);
  bool CancelFileChoice(const OpenDialogSeen& dialog);
  void ClickConvert();
  // Drops `paths` on the main dialog, as Explorer's drop does: a
  // WM_DROPFILES whose drop data is placed in the program's memory.
  bool DropFiles(const std::vector<std::wstring>& paths);

  // Waits for the next message box of the program; window null on a timeout.
  MessageBoxSeen NextMessageBox(DWORD timeoutMs = 15000);
  // Presses the box's OK button and waits until it is gone.
  bool CloseMessageBox(const MessageBoxSeen& box);
  // Presses the box's button `id` (IDYES, IDNO, IDCANCEL) and waits until
  // it is gone.
  bool AnswerMessageBox(const MessageBoxSeen& box, int id);
  // Lets the program finish what it is doing; true when it then shows no
  // window but its main dialog.
  bool SettlesWithoutPopup();

  // The other dialog windows of the program (open-file, About, messages).
  std::vector<HWND> Popups() const;

  // Closes the main dialog with its close box and waits for the process to
  // end; its exit code goes to *exitCode.
  bool CloseAndWait(DWORD* exitCode);

 private:
  PROCESS_INFORMATION m_process{};
  HWND m_hMain = nullptr;
};

}  // namespace zarvel::wine_test
