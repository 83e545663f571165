/*
 * Reads and drives windows through their handles, which are valid across processes. The queries
 * that need an answer from the window use a timed send, so a hung program costs seconds and not
 * the whole run, while clicks are posted. TopLevelWindows and Descendants take snapshots through
 * enumeration callbacks, and WaitForWindow repeats a caller's search on top of WaitUntil's polling
 * loop.
 */
#include "ui_probe.h"

namespace zarvel::wine_test {

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  ::GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    // A marker instead of an empty string, so that a hung window shows as such in a failed
    // comparison.
    return L"<no answer>";
  }
  // One more for the terminating null, which WM_GETTEXT counts in the buffer size but not in its
  // result. The final resize drops it, along with any excess if the text became shorter in
  // between.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

std::wstring ItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  return item ? TextOf(item) : L"<no control " + std::to_wstring(id) + L">";
}

bool IsChecked(HWND dialog, int id) {
  // A missing control or a timeout leaves the state at 0, which reads as unchecked; so does the
  // indeterminate state of a three-state box.
  DWORD_PTR state = 0;
  ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000,
                        &state);
  return state == BST_CHECKED;
}

LONG_PTR StyleOf(HWND window) {
  return ::GetWindowLongPtrW(window, GWL_STYLE);
}

HWND OwnerOf(HWND window) {
  return ::GetWindow(window, GW_OWNER);
}

namespace {

struct TopLevelQuery {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<TopLevelQuery*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if ((query->pid == 0 || pid == query->pid) && ::IsWindowVisible(window)) {
    query->found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD pid) {
  TopLevelQuery query{pid, {}};
  ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  ::EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindDescendant(HWND parent, int id) {
  for (HWND child : Descendants(parent)) {
    if (::GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs) {
  HWND found = nullptr;
  // The predicate stores each result in `found`, so the window that ended the wait is returned
  // without a second search.
  WaitUntil([&] { return (found = find()) != nullptr; }, timeoutMs);
  return found;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  for (;;) {
    // Tested before the clock, so the condition is tried at least once even with a timeout of 0,
    // and once more after the last sleep.
    if (done()) return true;
    if (::GetTickCount64() >= end) return false;
    ::Sleep(20);
  }
}

bool HasIconImage(HWND dialog) {
  for (HWND child : Descendants(dialog)) {
    if (ClassOf(child) != L"Static" || !::IsWindowVisible(child)) continue;
    if ((StyleOf(child) & SS_TYPEMASK) != SS_ICON) continue;
    DWORD_PTR icon = 0;
    ::SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
    if (icon) return true;
  }
  return false;
}

void PostClick(HWND button) {
  ::PostMessageW(button, BM_CLICK, 0, 0);
}

void PostClick(HWND dialog, int id) {
  PostClick(::GetDlgItem(dialog, id));
}

}  // namespace zarvel::wine_test
