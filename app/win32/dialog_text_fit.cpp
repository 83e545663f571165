/*
 * Measures the text of a dialog's direct children, each in its own font, and enlarges the dialog
 * where they need more room. FitDialogToTexts passes each need, with the control's box in pixels
 * and in dialog units, to FitControlsToTexts and applies the boxes that come back. Children,
 * inputs and results are matched by index alone, so all three must keep the same order.
 */
#include "dialog_text_fit.h"

#include <algorithm>
#include <vector>

#include "text_fit_layout.h"

namespace zarvel::ui {
namespace {

// A device context of a window with the window's own font selected.
class CFontDC {
 public:
  explicit CFontDC(HWND window) : m_hWnd(window), m_hDC(::GetDC(window)) {
    // WM_GETFONT answers null for a control that uses the system font, so that font is selected
    // instead. The font it replaces is kept, to be selected back before the context is released.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    m_hOldFont = ::SelectObject(m_hDC, font ? font : ::GetStockObject(SYSTEM_FONT));
  }
  ~CFontDC() {
    ::SelectObject(m_hDC, m_hOldFont);
    ::ReleaseDC(m_hWnd, m_hDC);
  }
  CFontDC(const CFontDC&) = delete;
  CFontDC& operator=(const CFontDC&) = delete;

  HDC Get() const { return m_hDC; }
  int Dpi() const { return ::GetDeviceCaps(m_hDC, LOGPIXELSX); }
  SIZE Extent(const std::wstring& text) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }

 private:
  HWND m_hWnd;
  HDC m_hDC;
  HGDIOBJ m_hOldFont;
};

std::wstring ClassName(HWND window) {
  wchar_t name[64] = L"";
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring WindowText(HWND window) {
  // The length leaves out the terminating zero, so the buffer has one place more and the resize
  // cuts it off: "OK" takes a buffer of 3 and ends as a string of 2.
  std::wstring text(::GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(::GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

// kNone covers controls that ask for no room, such as group boxes; kIcon asks for none either, but
// is also passed to the layout as fixed in size.
enum class TextKind { kNone, kLabel, kCheckBox, kPushButton, kIcon };

TextKind KindOf(HWND control) {
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  const std::wstring name = ClassName(control);
  if (::lstrcmpiW(name.c_str(), L"Static") == 0) {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
      case SS_SIMPLE:
      case SS_LEFTNOWORDWRAP:
        return TextKind::kLabel;
      case SS_ICON:
        return TextKind::kIcon;
      default:
        return TextKind::kNone;
    }
  }
  if (::lstrcmpiW(name.c_str(), L"Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return TextKind::kPushButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return TextKind::kCheckBox;
      default:
        return TextKind::kNone;
    }
  }
  return TextKind::kNone;
}

// The pixels a control's text needs, box or frame included.
SIZE NeededSize(HWND control, TextKind kind) {
  if (kind == TextKind::kNone || kind == TextKind::kIcon) return SIZE{0, 0};
  const CFontDC dc(control);
  std::wstring text = WindowText(control);
  // Only a label can turn off the & mark, with SS_NOPREFIX. The extent call counts every character
  // it is given, so marks that are not drawn have to be taken out first.
  const bool prefix =
      kind != TextKind::kLabel || !(::GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX);
  if (prefix) text = DrawnText(text);
  SIZE need = dc.Extent(text);
  if (kind == TextKind::kLabel) return need;
  const bool checkBox = kind == TextKind::kCheckBox;
  const SIZE margin =
      checkBox ? CheckBoxTextMargin(dc.Get(), dc.Dpi()) : PushButtonTextMargin(dc.Dpi());
  need.cx += margin.cx;
  need.cy += margin.cy;
  // The square can be taller than the text: at 96 DPI, text 8 pixels high needs 8 + 2 = 10, which
  // is raised to 13.
  if (checkBox) need.cy = std::max<LONG>(need.cy, CheckBoxSide(dc.Dpi()));
  return need;
}

std::vector<HWND> ChildControls(HWND dialog) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// The window rectangle comes in screen coordinates, while a child is placed in the client
// coordinates of its parent, so both corners are mapped.
FitBox PixelBox(HWND dialog, HWND control) {
  RECT rect;
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return FitBox{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Pixels back to the dialog units they were made from: the dialog manager
// rounds each coordinate to the nearest pixel, and a dialog unit is more
// than a pixel, so rounding back finds the unit again.
class CUnitsFromPixels {
 public:
  explicit CUnitsFromPixels(HWND dialog) {
    // Four units across and eight down are one base width and height, so this box maps to the base
    // units. With a base width of 7, unit 5 lies at 8.75, pixel 9, and 9 * 4 / 7 = 5.14 rounds
    // back to 5. The lower bound of 1 keeps the divisors from being zero.
    RECT base{0, 0, 4, 8};
    ::MapDialogRect(dialog, &base);
    m_nBaseX = std::max<LONG>(base.right, 1);
    m_nBaseY = std::max<LONG>(base.bottom, 1);
  }
  FitBox operator()(const FitBox& p) const {
    return FitBox{::MulDiv(p.x, 4, m_nBaseX), ::MulDiv(p.y, 8, m_nBaseY),
                  ::MulDiv(p.cx, 4, m_nBaseX), ::MulDiv(p.cy, 8, m_nBaseY)};
  }

 private:
  int m_nBaseX;
  int m_nBaseY;
};

// The frame is the outer size less the client size, and stays as it is: 306 outside, 300 inside
// and 320 wanted give 326.
void ResizeClient(HWND dialog, int width, int height) {
  RECT client;
  ::GetClientRect(dialog, &client);
  RECT window;
  ::GetWindowRect(dialog, &window);
  ::SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + width - client.right,
                 window.bottom - window.top + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int CheckBoxSide(int dpi) {
  return ::MulDiv(13, dpi, 96);
}

SIZE CheckBoxTextMargin(HDC dc, int dpi) {
  // The box, then a gap of half a digit's width (at least 3 pixels at 96
  // DPI) before the text, and the focus frame's pixel on either side.
  int digit = 0;
  ::GetCharWidth32W(dc, L'0', L'0', &digit);
  const int box = CheckBoxSide(dpi);
  // At 96 DPI with a digit 6 pixels wide, the box is 13, the gap 3 and the frame 2: 18 across and
  // 2 down.
  const int gap = std::max(digit / 2, ::MulDiv(3, dpi, 96));
  const int frame = ::MulDiv(2, dpi, 96);
  return SIZE{box + gap + frame, frame};
}

SIZE PushButtonTextMargin(int dpi) {
  // The raised edge, the focus frame inside it and a pixel's air, each side.
  return SIZE{2 * ::MulDiv(4, dpi, 96), 2 * ::MulDiv(3, dpi, 96)};
}

std::wstring DrawnText(const std::wstring& text) {
  std::wstring drawn;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after a mark is appended without being looked at, so "R&&D" gives "R&D". An &
    // at the very end marks nothing and is kept.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

bool FitDialogToTexts(HWND dialog) {
  const std::vector<HWND> children = ChildControls(dialog);
  const CUnitsFromPixels toUnits(dialog);
  std::vector<FitControl> controls;
  for (HWND child : children) {
    const TextKind kind = KindOf(child);
    const SIZE need = NeededSize(child, kind);
    FitControl c;
    c.pixels = PixelBox(dialog, child);
    c.units = toUnits(c.pixels);
    c.needWidth = need.cx;
    c.needHeight = need.cy;
    c.isLabel = kind == TextKind::kLabel;
    c.fixedSize = kind == TextKind::kIcon;
    controls.push_back(c);
  }
  RECT client;
  ::GetClientRect(dialog, &client);
  const FitBox clientPixels{0, 0, client.right, client.bottom};
  const FitResult fitted = FitControlsToTexts(controls, toUnits(clientPixels), clientPixels);
  if (!fitted.changed) return false;

  for (std::size_t i = 0; i < children.size(); ++i) {
    const FitBox& box = fitted.pixels[i];
    ::SetWindowPos(children[i], nullptr, box.x, box.y, box.cx, box.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ResizeClient(dialog, fitted.clientWidth, fitted.clientHeight);
  return true;
}

}  // namespace zarvel::ui
