#pragma once

// Looking into the windows of another process from outside, as a user's
// hands and eyes would: find windows, read texts and states, press buttons.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zarvel::wine_test {

// How long the driver waits for a window to appear or to go.
inline constexpr DWORD kWaitMs = 15000;

std::wstring ClassOf(HWND window);
// The text of a window of any process (WM_GETTEXT is passed across).
std::wstring TextOf(HWND window);
std::wstring ItemText(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
LONG_PTR StyleOf(HWND window);
HWND OwnerOf(HWND window);

// Visible top-level windows; of one process, or of all when pid is 0.
std::vector<HWND> TopLevelWindows(DWORD pid);
// Every descendant window of `parent`, in creation order.
std::vector<HWND> Descendants(HWND parent);
HWND FindDescendant(HWND parent, int id);
// Whether a visible icon control of the dialog holds an icon.
bool HasIconImage(HWND dialog);

// Polls until `find` yields a window or `timeoutMs` passes; null then.
HWND WaitForWindow(const std::function<HWND()>& find, DWORD timeoutMs = kWaitMs);
// Polls until `done` holds or `timeoutMs` passes; false then.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs);

// A click that does not wait for the handler: the dialogs it opens are modal.
void PostClick(HWND button);
void PostClick(HWND dialog, int id);

}  // namespace zarvel::wine_test
