/*
 * Measures whether the texts of a window's controls fit the room they have, using a font obtained
 * separately, because a font handle of another process is of no use here. TemplateFont or
 * MessageBoxFont fills a LOGFONTW, and ExpectTextsFit builds one screen DC from it for the whole
 * window. Each visible control with a text is then classified by KindOf, given its usable
 * rectangle by TextRoom and its required size by Needed, and the two sizes are compared in pixels.
 */
#include "text_fit_checks.h"

#include <cstring>
#include <vector>

#include "ui_probe.h"

namespace zarvel::wine_test {
namespace {

enum class Kind { kOther, kText, kCheckBox, kButton };

// Class names are compared without regard to case, as Windows itself treats them. The style's type
// bits are masked and compared as values. Group boxes, owner-drawn buttons and icon statics come
// out as kOther, which ExpectTextsFit skips.
Kind KindOf(HWND control) {
  const LONG_PTR style = StyleOf(control);
  const std::wstring name = ClassOf(control);
  if (::lstrcmpiW(name.c_str(), L"Static") == 0) {
    const LONG_PTR type = style & SS_TYPEMASK;
    const bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
                      type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
    return text ? Kind::kText : Kind::kOther;
  }
  if (::lstrcmpiW(name.c_str(), L"Button") != 0) return Kind::kOther;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return Kind::kButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return Kind::kCheckBox;
    default:
      return Kind::kOther;
  }
}

// A screen DC holding a font made from `font`.
class CFontDC {
 public:
  explicit CFontDC(const LOGFONTW& font)
      : m_hDC(::GetDC(nullptr)), m_hFont(::CreateFontIndirectW(&font)), m_font(font) {
    // The previous font is kept because the destructor has to select it back: a font still
    // selected into a DC cannot be properly deleted.
    m_hOld = ::SelectObject(m_hDC, m_hFont);
  }
  ~CFontDC() {
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteObject(m_hFont);
    ::ReleaseDC(nullptr, m_hDC);
  }
  // A copy would delete the same font and release the same DC twice.
  CFontDC(const CFontDC&) = delete;
  CFontDC& operator=(const CFontDC&) = delete;

  HDC Get() const { return m_hDC; }
  int Dpi() const { return ::GetDeviceCaps(m_hDC, LOGPIXELSX); }
  // The font's name and height, as asked for.
  std::wstring Describe() const {
    // A negative height asks for the height of the characters without internal leading, so the
    // note may read "SimSun -12 px".
    return std::wstring(m_font.lfFaceName) + L" " + std::to_wstring(m_font.lfHeight) + L" px";
  }
  SIZE Extent(const std::wstring& text) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }
  int LineHeight() const {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(m_hDC, &metrics);
    return metrics.tmHeight;
  }

 private:
  HDC m_hDC;
  HFONT m_hFont;
  HGDIOBJ m_hOld = nullptr;
  LOGFONTW m_font;
};

// FALSE leaves every message to the dialog manager, so the twin runs none of the program's own
// start-up code.
INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

// The text as drawn: "&&" shows "&", a lone "&" underlines the next character.
std::wstring WithoutPrefixes(const std::wstring& text) {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the prefix and lets the next character through unexamined, so the second "&" of "R&&D"
    // is not taken for a new prefix. A trailing "&" has nothing after it and stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The room for the text inside the control's client area: a check box's
// square and the gap after it (half a digit, as the button draws it), a
// button's raised edge and focus frame.
RECT TextRoom(HWND control, Kind kind, const CFontDC& dc) {
  RECT room;
  ::GetClientRect(control, &room);
  // The margins are given for 96 DPI and scaled. A button of 75 x 21 pixels keeps 69 x 17 at 96
  // DPI; a static keeps its whole client area.
  const int dpi = dc.Dpi();
  if (kind == Kind::kCheckBox) {
    int digit = 0;
    ::GetCharWidth32W(dc.Get(), L'0', L'0', &digit);
    // With a digit 6 pixels wide, the text starts at 13 + 3 = 16 at 96 DPI; at 144 DPI the square
    // alone takes 20.
    room.left += ::MulDiv(13, dpi, 96) + digit / 2;
  } else if (kind == Kind::kButton) {
    ::InflateRect(&room, -::MulDiv(3, dpi, 96), -::MulDiv(2, dpi, 96));
  }
  return room;
}

std::string Pixels(const SIZE& need, const RECT& room) {
  return "needs " + std::to_string(need.cx) + " x " + std::to_string(need.cy) + " px, has " +
         std::to_string(room.right - room.left) + " x " + std::to_string(room.bottom - room.top);
}

// A text that may wrap (a static with room for more than one line) is
// laid out by DrawText as the static does; any other stays on one line.
SIZE Needed(HWND control, Kind kind, const CFontDC& dc, const RECT& room,
            const std::wstring& text) {
  // Only statics have SS_NOPREFIX; on a button the same bit means something else, so the kind is
  // tested first.
  const bool noPrefix = kind == Kind::kText && (StyleOf(control) & SS_NOPREFIX);
  const bool wraps = kind == Kind::kText && (StyleOf(control) & SS_TYPEMASK) != SS_SIMPLE &&
                     (StyleOf(control) & SS_TYPEMASK) != SS_LEFTNOWORDWRAP &&
                     room.bottom - room.top >= 2 * dc.LineHeight();
  if (!wraps) return dc.Extent(noPrefix ? text : WithoutPrefixes(text));
  // DT_CALCRECT draws nothing and adjusts the rectangle instead. The bottom moves to the end of
  // the last line, and the right edge moves out if a single word is wider than the room, so either
  // overflow shows up in the size.
  RECT laid = room;
  ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &laid,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (noPrefix ? DT_NOPREFIX : 0));
  return SIZE{laid.right - laid.left, laid.bottom - laid.top};
}

}  // namespace

bool TemplateFont(const std::wstring& exePath, int templateId, LOGFONTW* font) {
  // Loaded as data, the program's code is not run; only its resources are reachable.
  HMODULE module = ::LoadLibraryExW(exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return false;
  bool found = false;
  HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  if (loaded) {
    // A copy without WS_VISIBLE (the style follows the DLGTEMPLATEEX's
    // version, signature, help id and extended style), so nothing shows.
    const auto* bytes = static_cast<const BYTE*>(::LockResource(loaded));
    // Resource memory is not to be written to, so the style is changed in a copy. It lies at
    // offset 2 + 2 + 4 + 4 = 12.
    std::vector<BYTE> copy(bytes, bytes + ::SizeofResource(module, resource));
    DWORD style;
    std::memcpy(&style, copy.data() + 12, sizeof style);
    style &= ~WS_VISIBLE;
    std::memcpy(copy.data() + 12, &style, sizeof style);
    HWND twin = ::CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()),
                                             nullptr, IgnoreMessages, 0);
    if (twin) {
      const auto made = reinterpret_cast<HFONT>(::SendMessageW(twin, WM_GETFONT, 0, 0));
      // The font's description is copied out before the twin is destroyed, because the dialog
      // manager's font goes with the dialog. A null handle, meaning the system font, counts as not
      // found.
      found = made && ::GetObjectW(made, sizeof *font, font) != 0;
      ::DestroyWindow(twin);
    }
  }
  ::FreeLibrary(module);
  return found;
}

bool MessageBoxFont(LOGFONTW* font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  *font = metrics.lfMessageFont;
  return true;
}

// Hidden controls and empty texts are passed over without a check, so a window without any
// measurable text logs only the note. A text exactly as large as its room fits.
void ExpectTextsFit(HWND window, const LOGFONTW& font, CCheckLog& log, const std::string& what) {
  const CFontDC dc(font);
  log.Note(what + ": " + Utf8(dc.Describe()) + " at " + std::to_string(dc.Dpi()) + " DPI");
  for (HWND control : Descendants(window)) {
    const Kind kind = KindOf(control);
    if (kind == Kind::kOther || !::IsWindowVisible(control)) continue;
    const std::wstring text = TextOf(control);
    if (text.empty()) continue;
    const RECT room = TextRoom(control, kind, dc);
    const SIZE need = Needed(control, kind, dc, room, text);
    log.Expect(need.cx <= room.right - room.left && need.cy <= room.bottom - room.top,
               what + ": \"" + Utf8(text) + "\" whole, " + Pixels(need, room));
  }
}

}  // namespace zarvel::wine_test
