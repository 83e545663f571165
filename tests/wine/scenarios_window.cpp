// The main dialog as it starts, the Enter key, the About box and F1.

#include <cstdlib>
#include <vector>

#include "expectations.h"
#include "resource.h"
#include "ui_probe.h"
#include "zarvel_texts.h"

namespace zarvel::wine_test {
namespace {

constexpr int kStatic = IDC_STATIC;

// Halves are cut off, so a span from 0 to 5 has its centre at 2; CentredOver allows for this.
POINT CentreOf(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool CentredOver(HWND window, const RECT& area) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  const POINT a = CentreOf(rect);
  const POINT b = CentreOf(area);
  // One pixel is allowed for rounding. A window 101 wide in an area of 1000 starts at 449 and ends
  // at 550, which gives a centre of 499 against 500.
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The labels share one id and can be told apart only by their text and position, so they are
// returned in the order in which Descendants lists them.
std::vector<std::wstring> StaticTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  for (HWND child : Descendants(dialog)) {
    // The class is checked as well as the id, and an icon, though a static control too, is left
    // out because it is no label. SS_TYPEMASK isolates the kind, which is a value and not a single
    // bit.
    if (::GetDlgCtrlID(child) == kStatic && ClassOf(child) == L"Static" &&
        (StyleOf(child) & SS_TYPEMASK) != SS_ICON) {
      texts.push_back(TextOf(child));
    }
  }
  return texts;
}

void ExpectControlsInTabOrder(HWND main, DriverContext& ctx) {
  // Browse, five labels, five fields, two check boxes and convert: 14 in all. An added, missing or
  // moved control fails the comparison, but two swapped labels do not, as their ids are equal;
  // ExpectTexts catches those by their texts.
  const std::vector<int> want = {IDC_BROWSE,      kStatic,         kStatic,        kStatic,
                                 kStatic,         kStatic,         IDC_PATH,       IDC_TEMP_PATH,
                                 IDC_TOOL_PARAM,  IDC_SAFE_HEIGHT, IDC_LIFT_COUNT, IDC_DELETE_TEMP,
                                 IDC_DELETE_TOOL, IDC_CONVERT};
  std::vector<int> ids;
  for (HWND child : Descendants(main)) ids.push_back(::GetDlgCtrlID(child));
  ctx.log.Expect(ids == want, "controls in the template's tab order");
}

void ExpectTexts(HWND main, DriverContext& ctx) {
  ctx.log.ExpectEq(TextOf(main), W(texts::kDialogTitle), "caption");
  ctx.log.ExpectEq(ItemText(main, IDC_BROWSE), W(texts::kBrowse), "browse button");
  ctx.log.ExpectEq(ItemText(main, IDC_CONVERT), W(texts::kConvert), "convert button");
  ctx.log.ExpectEq(ItemText(main, IDC_DELETE_TEMP), W(texts::kDeleteTemp), "check box 1006");
  ctx.log.ExpectEq(ItemText(main, IDC_DELETE_TOOL), W(texts::kDeleteTool), "check box 1007");
  // The labels have an order of their own: the one for the tool parameter comes last, although its
  // field is the third.
  const std::vector<std::wstring> labels = {W(texts::kPathLabel), W(texts::kTempPathLabel),
                                            W(texts::kSafeHeightLabel), W(texts::kLiftCountLabel),
                                            W(texts::kToolParamLabel)};
  ctx.log.Expect(StaticTexts(main) == labels, "the five labels, in order");
}

// GetFocus knows only the calling thread's windows, so the dialog's thread is asked instead. If
// the call fails, the zeroed structure gives a null focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  // The system rejects the structure unless its size is filled in.
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// The operator guide's name beside the executable.
const wchar_t kGuideName[] = L"使用说明.txt";

// F1 must come as a key press of the keyboard: the system turns only real
// key input into a help request.
void PressF1(CZarvelSession& app) {
  ::SetForegroundWindow(app.Main());
  // A press and its release. Without the second event the key would stay down for whatever runs
  // next. Such input goes to the foreground window, which is why the dialog is brought forward
  // first.
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
}

// A window of any program that shows the guide.
HWND GuideWindow() {
  // Process id 0 stands for any program here, where other searches pass app.Pid(): the guide opens
  // in an editor and not in the application.
  for (HWND window : TopLevelWindows(0)) {
    if (TextOf(window).find(kGuideName) != std::wstring::npos) return window;
  }
  return nullptr;
}

// Polls until a popup with the About caption appears, and returns null when none comes in time. It
// serves both ways of opening the box.
HWND FindAboutBox(CZarvelSession& app) {
  return WaitForWindow([&app]() -> HWND {
    for (HWND popup : app.Popups()) {
      if (TextOf(popup) == W(texts::kAboutCaption)) return popup;
    }
    return nullptr;
  });
}

}  // namespace

// Has to run on a session that was just started, before anything moves the focus, fills a field or
// changes a check box.
void CheckStartState(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("start state");
  HWND main = app.Main();
  ExpectTexts(main, ctx);
  ExpectControlsInTabOrder(main, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(app.Checked(IDC_DELETE_TEMP) && app.Checked(IDC_DELETE_TOOL),
                 "both check boxes checked");
  ctx.log.Expect(::GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW,
                 "an application window (taskbar)");
  ctx.log.Expect(!(StyleOf(main) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)),
                 "no minimise or maximise box");
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The comparison is with the work area, which leaves out the taskbar, and not with the full
  // screen.
  ctx.log.Expect(CentredOver(main, work), "centred on the screen");
  ctx.log.Expect(FocusOf(main) == ::GetDlgItem(main, IDC_BROWSE), "the focus is on browse");
  ExpectTextsWhole(main, IDD_ZARVEL_DIALOG, ctx, "main dialog");
  PauseForScreenshot(ctx, "start");
}

// By default a dialog turns Enter into its default button or IDOK, and IDOK closes it. The keys
// are posted because that translation works on messages taken from the queue. Afterwards the
// dialog must be open, its fields empty and no box showing.
void CheckEnterKeepsDialog(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("Enter in an edit field");
  HWND edit = ::GetDlgItem(app.Main(), IDC_SAFE_HEIGHT);
  ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  ::PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
  ExpectSettled(app, ctx);
  ctx.log.Expect(::IsWindowVisible(app.Main()), "the dialog stays open");
  ExpectFieldsEmpty(app, ctx);
}

void CheckAboutBox(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("About box from the system menu");
  // Taken beforehand, so that the scenario works with or without a loaded program; the box must
  // leave the fields as they were.
  const FieldTexts before = {app.Field(IDC_PATH), app.Field(IDC_TEMP_PATH),
                             app.Field(IDC_TOOL_PARAM), app.Field(IDC_SAFE_HEIGHT),
                             app.Field(IDC_LIFT_COUNT)};
  ::PostMessageW(app.Main(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  HWND about = FindAboutBox(app);
  if (!ctx.log.Expect(about != nullptr, "the About box opens")) return;
  ctx.log.Expect(OwnerOf(about) == app.Main(), "owned by the main dialog");
  ctx.log.Expect(!::IsWindowEnabled(app.Main()), "the main dialog is disabled meanwhile");
  RECT mainRect;
  ::GetWindowRect(app.Main(), &mainRect);
  ctx.log.Expect(CentredOver(about, mainRect), "centred over the main dialog");
  const std::vector<std::wstring> labels = {W(texts::kAboutVersion), W(texts::kAboutRights),
                                            W(texts::kAboutContact), W(texts::kAboutHomepage)};
  ctx.log.Expect(StaticTexts(about) == labels, "version, rights notice and contact lines");
  ctx.log.ExpectEq(ItemText(about, IDOK), W(texts::kAboutOk), "OK button");
  ctx.log.Expect(HasIconImage(about), "the icon is shown");
  ExpectTextsWhole(about, IDD_ABOUTBOX, ctx, "About box");
  PauseForScreenshot(ctx, "about");
  PostClick(about, IDOK);
  ctx.log.Expect(WaitUntil([about] { return !::IsWindow(about); }), "OK closes it");
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, before);

  ctx.log.Step("the About item of the system menu, by keyboard");
  // Alt+Space opens the system menu; Up wraps round to its last item.
  ::PostMessageW(app.Main(), WM_SYSCHAR, L' ', 0x20000000);
  // #32768 is the window class of menus in Windows. The keys below may be sent only once the menu
  // is there, or they would reach the dialog itself.
  HWND menu = WaitForWindow([&app]() -> HWND {
    for (HWND window : TopLevelWindows(app.Pid())) {
      if (ClassOf(window) == L"#32768") return window;
    }
    return nullptr;
  });
  if (!ctx.log.Expect(menu != nullptr, "Alt+Space opens the system menu")) return;
  ::PostMessageW(app.Main(), WM_KEYDOWN, VK_UP, 0x01480001);
  ::PostMessageW(app.Main(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  // Reaching the box this way depends on About being the last item of the system menu; an item
  // added behind it would be opened instead.
  about = FindAboutBox(app);
  if (!ctx.log.Expect(about != nullptr, "its last item opens the About box")) return;
  ::PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
  // A dialog receives Esc as the command IDCANCEL, which is what was posted to it.
  ctx.log.Expect(WaitUntil([about] { return !::IsWindow(about); }), "Esc closes it");
  ExpectSettled(app, ctx);
}

// Unlike the About box, this window leaves the main dialog enabled, so both can be used side by
// side. The session needs a program loaded by an earlier browse.
void CheckToolpathWindow(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("查看刀路 from the system menu, after a browse");
  const FieldTexts before = {app.Field(IDC_PATH), app.Field(IDC_TEMP_PATH),
                             app.Field(IDC_TOOL_PARAM), app.Field(IDC_SAFE_HEIGHT),
                             app.Field(IDC_LIFT_COUNT)};
  ::PostMessageW(app.Main(), WM_SYSCOMMAND, IDM_TOOLPATH, 0);
  HWND window = WaitForWindow([&app]() -> HWND {
    for (HWND top : TopLevelWindows(app.Pid())) {
      if (ClassOf(top) == L"ZarvelToolpath") return top;
    }
    return nullptr;
  });
  if (!ctx.log.Expect(window != nullptr, "the picture opens in a window of its own")) return;
  ctx.log.Expect(OwnerOf(window) == app.Main(), "owned by the main dialog");
  ctx.log.Expect(::IsWindowVisible(window), "shown");
  ctx.log.Expect(::IsWindowEnabled(app.Main()), "the dialog stays usable beside it");
  wchar_t title[512] = {};
  ::GetWindowTextW(window, title, 512);
  // Only the start of the title is compared, as the program's name follows it.
  ctx.log.Expect(std::wstring(title).rfind(W(texts::kPictureCaption), 0) == 0,
                 "captioned 刀路 and the program");
  PauseForScreenshot(ctx, "toolpath");
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ctx.log.Expect(WaitUntil([window] { return !::IsWindow(window); }), "its close box closes it");
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, before);
}

void CheckHelpKey(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("F1 opens the operator guide beside Zarvel.exe");
  PressF1(app);
  // Windows opens it with the program for its kind of file: Notepad.
  HWND editor = WaitForWindow(GuideWindow);
  if (!ctx.log.Expect(editor != nullptr, "a window shows " + Utf8(kGuideName))) return;
  ctx.log.Note(Utf8(TextOf(editor)));
  // Stays empty if the editor has no Edit control, in which case both checks of the text fail.
  std::wstring shown;
  for (HWND child : Descendants(editor)) {
    if (ClassOf(child) == L"Edit") shown = TextOf(child);
  }
  // Its lines and its Chinese come through: CR LF, UTF-8 with its mark.
  ctx.log.Expect(shown.rfind(L"# Zarvel 使用说明", 0) == 0,
                 "it shows the guide's Chinese title line: " + Utf8(shown.substr(0, 40)));
  // The two line ends in a row are the blank line below the title; had the editor run the lines
  // together, this would not be found.
  ctx.log.Expect(shown.find(L"\r\n\r\nZarvel 删除数控程序") != std::wstring::npos,
                 "and its lines, each on its own");
  ::PostMessageW(editor, WM_CLOSE, 0, 0);
  ctx.log.Expect(WaitUntil([editor] { return !::IsWindow(editor); }), "the guide's window closes");
  ExpectSettled(app, ctx);
}

void CheckRenamedCopy(DriverContext& ctx) {
  ctx.log.Step("a copy named 抬刀.exe takes its title from its name");
  // A context of its own, because ExpectMessageBox is to expect the copy's name as caption. Its
  // log is separate too, so its failures are carried over to ctx at the end.
  DriverContext renamed;
  renamed.exePath = ctx.In(L"抬刀.exe");
  renamed.workDir = ctx.workDir;
  // FALSE lets the copy replace one left by an earlier run.
  if (!ctx.log.Expect(::CopyFileW(ctx.exePath.c_str(), renamed.exePath.c_str(), FALSE),
                      "copied Zarvel.exe to 抬刀.exe")) {
    return;
  }
  CZarvelSession app;
  if (!ctx.log.Expect(app.Start(renamed.exePath), "抬刀.exe starts")) return;
  ctx.log.Step("F1 where no guide is beside the program does nothing");
  PressF1(app);
  // GuideWindow looks at the windows of all programs, so a guide still open from CheckHelpKey
  // would make this fail.
  ctx.log.Expect(app.SettlesWithoutPopup() && !GuideWindow(), "no window comes");
  app.ClickConvert();
  ExpectMessageBox(app, renamed, {W(texts::kChooseFile)});
  DWORD exitCode = 1;
  ctx.log.Expect(app.CloseAndWait(&exitCode) && exitCode == 0, "it ends with exit code 0");
  // Brings the result of the message box check into the main log; without this line a failure
  // would be recorded only in the local one.
  ctx.log.Expect(renamed.log.Failures() == 0, "its message box is captioned 抬刀");
}

}  // namespace zarvel::wine_test
