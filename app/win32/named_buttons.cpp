#include "named_buttons.h"

#include <algorithm>
#include <cwchar>

namespace zarvel::ui {
namespace {

// The box being labelled on this thread: the hook that waits for it and
// the labels to give it.
struct CLabelling {
  const CButtonLabels* labels;
  HHOOK hook;
  bool done;
};

thread_local CLabelling* t_pLabelling = nullptr;

// The width each of the three buttons needs for its text in the font of
// `button`, no narrower than it is now, into widths[]; their sum. The
// font's average character width goes to *charWidth.
int NeededWidths(HWND box, HWND button, const std::wstring* const texts[3], const RECT rects[3],
                 int widths[3], int* charWidth) {
  HDC dc = ::GetDC(box);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
  const HGDIOBJ oldFont = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, texts[i]->c_str(), static_cast<int>(texts[i]->size()), &size);
    // the text, and an average character's room on each side for the edge
    // and the focus frame
    widths[i] = std::max<int>(rects[i].right - rects[i].left, size.cx + 2 * metrics.tmAveCharWidth);
    total += widths[i];
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(box, dc);
  *charWidth = metrics.tmAveCharWidth;
  return total;
}

// Labels the three buttons and lays them out again, centred in one row, each
// as wide as its text needs and no narrower than before; the box grows
// about its centre where the row needs more room.
void LabelButtons(HWND box, const CButtonLabels& labels) {
  const int ids[3] = {IDYES, IDNO, IDCANCEL};
  const std::wstring* texts[3] = {&labels.yes, &labels.no, &labels.cancel};
  HWND buttons[3];
  RECT rects[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = ::GetDlgItem(box, ids[i]);
    if (buttons[i] == nullptr) return;
    ::SetWindowTextW(buttons[i], texts[i]->c_str());
    ::GetWindowRect(buttons[i], &rects[i]);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rects[i]), 2);
  }
  int widths[3];
  int charWidth = 0;
  int total = NeededWidths(box, buttons[0], texts, rects, widths, &charWidth);
  const int gap = std::max<int>(rects[1].left - rects[0].right, charWidth);
  total += 2 * gap;
  const int margin = std::max<int>(rects[0].left, 2 * charWidth);
  RECT client;
  ::GetClientRect(box, &client);
  if (client.right < total + 2 * margin) {
    const int grow = total + 2 * margin - client.right;
    RECT window;
    ::GetWindowRect(box, &window);
    ::SetWindowPos(box, nullptr, window.left - grow / 2, window.top,
                   window.right - window.left + grow, window.bottom - window.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetClientRect(box, &client);
  }
  int x = (client.right - total) / 2;
  for (int i = 0; i < 3; ++i) {
    ::MoveWindow(buttons[i], x, rects[i].top, widths[i], rects[i].bottom - rects[i].top, TRUE);
    x += widths[i] + gap;
  }
}

LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam) {
  CLabelling* labelling = t_pLabelling;
  if (code == HCBT_ACTIVATE && labelling != nullptr && !labelling->done) {
    const auto window = reinterpret_cast<HWND>(wParam);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") == 0) {  // the box's dialog class
      labelling->done = true;
      LabelButtons(window, *labelling->labels);
    }
  }
  return ::CallNextHookEx(labelling != nullptr ? labelling->hook : nullptr, code, wParam, lParam);
}

}  // namespace

int MessageBoxWithLabels(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT type, const CButtonLabels& labels) {
  CLabelling labelling{&labels, nullptr, false};
  labelling.hook = ::SetWindowsHookExW(WH_CBT, OnCbt, nullptr, ::GetCurrentThreadId());
  t_pLabelling = &labelling;
  const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  t_pLabelling = nullptr;
  if (labelling.hook != nullptr) ::UnhookWindowsHookEx(labelling.hook);
  return answer;
}

}  // namespace zarvel::ui
