#include "zarvel_session.h"

#include <shlobj.h>

#include <cstring>

#include "ui_probe.h"

namespace zarvel::wine_test {
namespace {

// Ids in the platform's open-file and message-box dialogs.
constexpr int kFileNameBox = 0x47c;   // ComboBoxEx32 holding the file-name Edit
constexpr int kFileTypeList = 0x470;  // the filter list
constexpr int kReadOnlyBox = 0x410;
constexpr int kMessageText = 0xFFFF;

HWND FileNameEdit(HWND dialog) {
  for (HWND child : Descendants(FindDescendant(dialog, kFileNameBox))) {
    if (ClassOf(child) == L"Edit") return child;
  }
  return nullptr;
}

bool IsDialog(HWND window) {
  return ClassOf(window) == L"#32770";
}

std::wstring FirstComboEntry(HWND combo) {
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  if (length == static_cast<DWORD_PTR>(CB_ERR)) return L"<empty list>";
  std::wstring text(length + 1, L'\0');
  ::SendMessageTimeoutW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &length);
  text.resize(length);
  return text;
}

}  // namespace

CZarvelSession::~CZarvelSession() {
  if (m_process.hProcess) {
    if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(m_process.hProcess, 99);
    }
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
  }
}

bool CZarvelSession::Start(const std::wstring& exePath,
                           const std::vector<std::wstring>& arguments) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + exePath + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  if (!::CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &m_process)) {
    return false;
  }
  ::WaitForInputIdle(m_process.hProcess, kWaitMs);
  m_hMain = WaitForWindow([this]() -> HWND {
    for (HWND window : TopLevelWindows(Pid())) {
      if (IsDialog(window) && !OwnerOf(window)) return window;
    }
    return nullptr;
  });
  // The dialog shows before its loop runs; a program that has not yet
  // asked for a message counts as hung after 5 s of starting (a first use
  // of a font can take that long), and the probes do not wait for a hung
  // one. A sent message is answered once the loop runs.
  DWORD_PTR ignored = 0;
  return m_hMain &&
         ::SendMessageTimeoutW(m_hMain, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &ignored) != 0;
}

std::wstring CZarvelSession::Field(int id) const {
  return ItemText(m_hMain, id);
}

bool CZarvelSession::Checked(int id) const {
  return IsChecked(m_hMain, id);
}

void CZarvelSession::SetChecked(int id, bool checked) {
  // A click toggles an automatic check box, as the user's click would.
  if (Checked(id) != checked) ::SendMessageW(::GetDlgItem(m_hMain, id), BM_CLICK, 0, 0);
}

void CZarvelSession::TypeInto(int id, const std::wstring& text) {
  ::SendMessageW(::GetDlgItem(m_hMain, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<HWND> CZarvelSession::Popups() const {
  std::vector<HWND> popups;
  for (HWND window : TopLevelWindows(Pid())) {
    if (window != m_hMain && IsDialog(window)) popups.push_back(window);
  }
  return popups;
}

OpenDialogSeen CZarvelSession::ClickBrowse() {
  PostClick(m_hMain, 1000);
  OpenDialogSeen seen;
  seen.window = WaitForWindow([this]() -> HWND {
    for (HWND window : Popups()) {
      if (FindDescendant(window, kFileNameBox)) return window;
    }
    return nullptr;
  });
  if (!seen.window) return seen;
  seen.owner = OwnerOf(seen.window);
  HWND types = FindDescendant(seen.window, kFileTypeList);
  seen.firstFilter = types ? FirstComboEntry(types) : L"<no file-type list>";
  HWND readOnly = FindDescendant(seen.window, kReadOnlyBox);
  seen.readOnlyBoxShown = readOnly && ::IsWindowVisible(readOnly);
  HWND name = FileNameEdit(seen.window);
  seen.initialName = name ? TextOf(name) : L"<no file-name box>";
  return seen;
}

bool CZarvelSession::ChooseFile(const OpenDialogSeen& dialog, const std::wstring& path) {
  HWND edit = FileNameEdit(dialog.window);
  if (!edit) return false;
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostClick(dialog.window, IDOK);
  return WaitUntil([&] { return !::IsWindow(dialog.window); });
}

bool CZarvelSession::CancelFileChoice(const OpenDialogSeen& dialog) {
  PostClick(dialog.window, IDCANCEL);
  return WaitUntil([&] { return !::IsWindow(dialog.window); });
}

void CZarvelSession::ClickConvert() {
  PostClick(m_hMain, 1008);
}

MessageBoxSeen CZarvelSession::NextMessageBox(DWORD timeoutMs) {
  MessageBoxSeen box;
  box.window = WaitForWindow(
      [this]() -> HWND {
        for (HWND window : Popups()) {
          if (::GetDlgItem(window, kMessageText)) return window;
        }
        return nullptr;
      },
      timeoutMs);
  if (!box.window) return box;
  box.caption = TextOf(box.window);
  box.text = ItemText(box.window, kMessageText);
  box.owner = OwnerOf(box.window);
  box.hasIcon = HasIconImage(box.window);
  return box;
}

bool CZarvelSession::CloseMessageBox(const MessageBoxSeen& box) {
  PostClick(box.window, IDOK);
  return WaitUntil([&] { return !::IsWindow(box.window); });
}

bool CZarvelSession::AnswerMessageBox(const MessageBoxSeen& box, int id) {
  PostClick(box.window, id);
  return WaitUntil([&] { return !::IsWindow(box.window); });
}

bool CZarvelSession::SettlesWithoutPopup() {
  // A sent message is answered only once the program waits for input again:
  // in its dialog loop, or in the loop of a box it has just shown.
  DWORD_PTR ignored = 0;
  if (!::SendMessageTimeoutW(m_hMain, WM_NULL, 0, 0, 0, kWaitMs, &ignored)) return false;
  return Popups().empty() && ::IsWindowEnabled(m_hMain);
}

bool CZarvelSession::CloseAndWait(DWORD* exitCode) {
  ::PostMessageW(m_hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (::WaitForSingleObject(m_process.hProcess, kWaitMs) != WAIT_OBJECT_0) return false;
  return ::GetExitCodeProcess(m_process.hProcess, exitCode) != 0;
}

bool CZarvelSession::DropFiles(const std::vector<std::wstring>& paths) {
  // DROPFILES, then the names, each ended by a zero, and a closing zero.
  std::vector<wchar_t> names;
  for (const std::wstring& path : paths) {
    names.insert(names.end(), path.begin(), path.end());
    names.push_back(L'\0');
  }
  names.push_back(L'\0');
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::vector<char> data(sizeof header + names.size() * sizeof(wchar_t));
  std::memcpy(data.data(), &header, sizeof header);
  std::memcpy(data.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
  // Fixed memory is its own handle; the program's DragFinish cannot free
  // this block, which stays until the program ends.
  void* remote = ::VirtualAllocEx(m_process.hProcess, nullptr, data.size(),
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return false;
  if (!::WriteProcessMemory(m_process.hProcess, remote, data.data(), data.size(), nullptr)) {
    return false;
  }
  return ::PostMessageW(m_hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

}  // namespace zarvel::wine_test
