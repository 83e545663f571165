/*
 * Shows a Drawing in a top-level GDI window that belongs to the calling dialog. ShowToolpathWindow
 * either replaces the picture in the owner's open window or creates one and stores a heap
 * PictureWindow in its GWLP_USERDATA. WindowProc does the rest from that pointer: on WM_PAINT it
 * works out one scale for the whole picture and calls Paint, which draws rectangles, lines, dots
 * and texts in that order, so later kinds lie over earlier ones. The window owns its PictureWindow
 * until WM_NCDESTROY deletes it.
 */
#include "toolpath_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "win32_text.h"

namespace zarvel::ui {
namespace {

constexpr wchar_t kClassName[] = L"ZarvelToolpath";

struct PictureWindow {
  Drawing picture;
};

// A colour on white, as far as its alpha lets the white through.
COLORREF OnWhite(const Colour& c) {
  // Alpha runs from 0 (white) to 255 (the colour itself). A value of 100 at alpha 51 gives (5100 +
  // 52020) / 255 = 224.
  const auto blend = [&c](int value) { return (value * c.alpha + 255 * (255 - c.alpha)) / 255; };
  return RGB(blend(c.r), blend(c.g), blend(c.b));
}

POINT Scaled(const DrawPoint& p, double scale) {
  return POINT{static_cast<LONG>(p.x * scale), static_cast<LONG>(p.y * scale)};
}

// One line's runs, each as one polyline.
void PaintLine(HDC dc, const DrawLines& l, double scale) {
  if (l.points.size() < 2) return;
  // Rounded to the nearest pixel, but at least 1, so thin lines survive a small scale: 1.5 at
  // scale 1.8 is 2.7 and becomes 3.
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, static_cast<int>(l.width * scale + 0.5)),
                         OnWhite(l.colour));
  HGDIOBJ old = ::SelectObject(dc, pen);
  std::vector<POINT> run;
  // Clears the run even when it is too short to draw; a lone point would otherwise be joined to
  // the next run.
  const auto drawRun = [dc, &run] {
    if (run.size() >= 2) ::Polyline(dc, run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  // A start draws the run before it, then opens the new one. With starts at 0 and 3 in five
  // points, points 0 to 2 are drawn when 3 arrives, and 3 to 4 by the call after the loop.
  ForEachLinePoint(l, [&](std::size_t i, bool starts) {
    if (starts) drawRun();
    run.push_back(Scaled(l.points[i], scale));
  });
  drawRun();
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void PaintTexts(HDC dc, const Drawing& d, double scale) {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  for (const DrawText& t : d.texts) {
    // A negative height asks for the character height without internal leading. Zero would mean a
    // default size, hence the minimum of 1.
    HFONT font =
        ::CreateFontW(-std::max(1, static_cast<int>(t.size * scale + 0.5)), 0, 0, 0, FW_NORMAL,
                      FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Microsoft YaHei");
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, OnWhite(t.colour));
    const POINT p = Scaled(t.at, scale);
    const std::wstring text = win32::Widen(t.text);
    ::TextOutW(dc, p.x, p.y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
}

void Paint(HDC dc, const Drawing& d, double scale) {
  // With the hollow brush Rectangle draws only its outline.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  for (const DrawRect& r : d.rects) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, OnWhite(r.stroke));
    HGDIOBJ old = ::SelectObject(dc, pen);
    const POINT a = Scaled(r.from, scale), b = Scaled(r.to, scale);
    ::Rectangle(dc, a.x, a.y, b.x, b.y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  for (const DrawLines& l : d.lines) PaintLine(dc, l, scale);
  ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  for (const DrawDot& dot : d.dots) {
    HBRUSH brush = ::CreateSolidBrush(OnWhite(dot.colour));
    HGDIOBJ old = ::SelectObject(dc, brush);
    const POINT c = Scaled(dot.at, scale);
    // GDI treats the right and bottom edges as exclusive, hence the + 1 in the box below.
    const int r = std::max(1, static_cast<int>(dot.radius * scale + 0.5));
    ::Ellipse(dc, c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
  }
  ::SelectObject(dc, oldBrush);
  PaintTexts(dc, d, scale);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExW is still running, as the pointer is stored only after it returns.
  auto* window = reinterpret_cast<PictureWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hWnd, &ps);
      RECT client;
      ::GetClientRect(hWnd, &client);
      // Drawn off screen first, so that a resize does not flicker.
      HDC memory = ::CreateCompatibleDC(dc);
      // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
      // with it would lose the colours.
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
      HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
      ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      // Also keeps the divisions below from a zero size; the window then stays white.
      if (window != nullptr && window->picture.width > 0 && window->picture.height > 0) {
        // The smaller ratio fits both ways. A 200 × 100 picture in a 1000 × 400 client area gets
        // min(5, 4) = 4 and covers 800 × 400, leaving the spare room at the right.
        const double scale = std::min(static_cast<double>(client.right) / window->picture.width,
                                      static_cast<double>(client.bottom) / window->picture.height);
        Paint(memory, window->picture, scale);
      }
      ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, oldBitmap);
      ::DeleteObject(bitmap);
      ::DeleteDC(memory);
      ::EndPaint(hWnd, &ps);
      return 0;
    }
    // Claims the background as erased, since WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND:
      return 1;
    // The scale depends on the client size, so the whole picture is redrawn, not just the
    // uncovered strip.
    case WM_SIZE:
      ::InvalidateRect(hWnd, nullptr, FALSE);
      return 0;
    case WM_NCDESTROY:
      delete window;
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

bool RegisterOnce(HINSTANCE instance) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  // Registering the same class twice would fail, so an existing registration counts as success.
  if (::GetClassInfoExW(instance, kClassName, &known)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  return ::RegisterClassExW(&wc) != 0;
}

}  // namespace

void ShowToolpathWindow(HWND owner, const std::wstring& caption, const Drawing& picture) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  if (!RegisterOnce(instance)) return;
  // The one window this dialog owns, if it is open.
  HWND open = nullptr;
  // Each search resumes after the window found last. Other dialogs may have windows of this class,
  // so the owner decides.
  while ((open = ::FindWindowExW(nullptr, open, kClassName, nullptr)) != nullptr) {
    if (::GetWindow(open, GW_OWNER) == owner) break;
  }
  if (open != nullptr) {
    auto* window = reinterpret_cast<PictureWindow*>(::GetWindowLongPtrW(open, GWLP_USERDATA));
    if (window != nullptr) window->picture = picture;
    ::SetWindowTextW(open, caption.c_str());
    ::InvalidateRect(open, nullptr, FALSE);
    ::SetForegroundWindow(open);
    return;
  }
  // Being owned, the window is destroyed with the dialog, which also frees its picture. The
  // picture is stored before ShowWindow, so the first paint finds it.
  HWND hWnd = ::CreateWindowExW(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 1000, 560, owner, nullptr, instance, nullptr);
  if (hWnd == nullptr) return;
  ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PictureWindow{picture}));
  ::ShowWindow(hWnd, SW_SHOW);
  ::UpdateWindow(hWnd);
}

}  // namespace zarvel::ui
