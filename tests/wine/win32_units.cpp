// zarvel-win32-units: checks of the Windows front end's own small pieces
// that no window shows directly: run under Wine by scripts/test.d/50-wine.sh.
// Exit status 0 when every check passed.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check_log.h"
#include "dialog_text_fit.h"
#include "file_error_text.h"
#include "file_filter.h"
#include "icon_origin.h"
#include "module_names.h"
#include "outside_files.h"
#include "resource.h"
#include "system_menu.h"
#include "text_fit_layout.h"
#include "win32_text.h"
#include "zarvel_texts.h"

using namespace zarvel;
using namespace zarvel::wine_test;

namespace {

// Spare room on each axis is halved after adding 1, so an odd spare pixel goes to the left or top:
// 37 - 32 + 1 = 6 gives 3. The rows with a client smaller than the icon pin the rounding of
// negative values: a shift or a floor would give -4 for -7 / 2 and -16 for -31 / 2, where -3 and
// -15 are wanted.
void CheckIconOrigin(CCheckLog& log) {
  log.Step("the minimised icon is drawn centred");
  struct Case {
    int width, height, cx, cy, x, y;
  } cases[] = {
      {32, 32, 32, 32, 0, 0},     // the icon fills the client area
      {160, 24, 32, 32, 64, -3},  // (24 - 32 + 1) / 2 truncates toward zero
      {37, 36, 32, 32, 3, 2},     // odd spare pixels: (5 + 1) / 2, (4 + 1) / 2
      {0, 0, 32, 32, -15, -15},   // nothing to draw on: -31 / 2
  };
  for (const Case& c : cases) {
    const POINT p = ui::CentredIconOrigin(c.width, c.height, c.cx, c.cy);
    log.Expect(p.x == c.x && p.y == c.y, "client " + std::to_string(c.width) + "x" +
                                             std::to_string(c.height) + ", icon " +
                                             std::to_string(c.cx) + ": (" + std::to_string(p.x) +
                                             ", " + std::to_string(p.y) + ")");
  }
}

void CheckModuleNames(CCheckLog& log) {
  log.Step("names taken from the executable's path");
  // Each path pins one rule of the cutting. Only the last dot of the file name starts the
  // extension, so 抬刀.工具.exe keeps its first dot. A dot in a folder such as v2.0 is no extension,
  // and a path without a folder gives a help name without one.
  struct Case {
    const wchar_t* path;
    const wchar_t* title;
    const wchar_t* help;
  } cases[] = {
      {L"C:\\tools\\Zarvel.exe", L"Zarvel", L"C:\\tools\\使用说明.txt"},
      {L"D:\\数控\\抬刀.工具.exe", L"抬刀.工具", L"D:\\数控\\使用说明.txt"},
      {L"C:\\v2.0\\Zarvel", L"Zarvel", L"C:\\v2.0\\使用说明.txt"},
      {L"\\\\?\\D:\\long\\Zarvel.exe", L"Zarvel", L"\\\\?\\D:\\long\\使用说明.txt"},
      {L"Zarvel.exe", L"Zarvel", L"使用说明.txt"},
  };
  for (const Case& c : cases) {
    log.ExpectEq(ui::AppNameFromModulePath(c.path), c.title, "title of " + Utf8(c.path));
    log.ExpectEq(ui::HelpPathFromModulePath(c.path, L"使用说明.txt"), c.help,
                 "help file beside " + Utf8(c.path));
  }
}

void CheckFilter(CCheckLog& log) {
  log.Step("the open-file filter");
  // The length is passed because the text has zeros inside; built from the pointer alone the
  // string would stop after 13 characters. The 20 are 13 of description, a zero, 4 of pattern, a
  // zero that ends it and one that closes the list.
  const std::wstring want(L"NC数控文件 (*.nc)\0*.nc\0\0", 20);
  log.ExpectEq(ui::ToOpenFileFilter(texts::kFilterDescription, texts::kFilterPattern), want,
               "NC数控文件 (*.nc) with *.nc");
  // Both empty parts still get their own zero, and the closing zero follows, which makes three.
  const std::wstring empty(L"\0\0\0", 3);
  log.ExpectEq(ui::ToOpenFileFilter("", ""), empty, "an empty description and pattern");
}

void CheckFileErrorText(CCheckLog& log) {
  log.Step("the text of a file exception");
  FileError error;
  FailWith(&error, "D:\\jobs\\零件.nc", FileError::Code::kSystem, ERROR_ACCESS_DENIED);
  const std::string text = FileErrorText(error);
  // The cause is asked of the system at run time instead of being written out here, so the check
  // holds whatever language the system's messages are in.
  const std::string want = std::string(texts::kFileErrorHeading) + "\nD:\\jobs\\零件.nc\n" +
                           win32::ErrorText(ERROR_ACCESS_DENIED);
  log.ExpectEq(win32::Widen(text), win32::Widen(want), "heading, full path, cause");
}

void CheckAboutItem(CCheckLog& log) {
  log.Step("the About item of the system menu");
  // A bare popup menu stands in for the system menu, so no window is needed. The checks build on
  // each other: the refused empty text must leave the count at 0 for the later count of 2 and the
  // positions 0 and 1 to hold.
  HMENU menu = ::CreatePopupMenu();
  log.Expect(!ui::AppendAboutItem(menu, L"") && ::GetMenuItemCount(menu) == 0,
             "an empty string 101 adds nothing");
  log.Expect(ui::AppendAboutItem(menu, L"关于 Zarvel(&A)...") && ::GetMenuItemCount(menu) == 2,
             "a text adds a separator and the item");
  log.Expect(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR, "first the separator");
  log.Expect(::GetMenuItemID(menu, 1) == IDM_ABOUTBOX, "then the item with command 0x0010");
  ::DestroyMenu(menu);
}

// A control of the template at (x, y, cx, cy) dialog units, made with 1.5
// pixels a unit across and down as a SimSun-like font at 96 DPI gives.
ui::FitControl Control(int x, int y, int cx, int cy, int needWidth = 0, int needHeight = 0) {
  // MulDiv rounds to the nearest pixel, halves upward: 15 units become 23 pixels and 35 become 53.
  // Position and size are rounded separately, and the expected boxes below rely on exactly these
  // values.
  const auto px = [](int units) { return ::MulDiv(units, 3, 2); };
  ui::FitControl c;
  c.units = {x, y, cx, cy};
  c.pixels = {px(x), px(y), px(cx), px(cy)};
  c.needWidth = needWidth;
  c.needHeight = needHeight;
  return c;
}

std::string Describe(const ui::FitBox& b) {
  return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.cx) +
         ", " + std::to_string(b.cy) + ")";
}

bool Same(const ui::FitBox& a, const ui::FitBox& b) {
  return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

void ExpectBox(CCheckLog& log, const ui::FitResult& fitted, std::size_t i, const ui::FitBox& want,
               const std::string& what) {
  log.Expect(Same(fitted.pixels[i], want),
             what + ": " + Describe(fitted.pixels[i]) + ", want " + Describe(want));
}

// The same client area in units and in pixels, at the scale Control() uses: 214 units are 321
// pixels, and 127 are 190.5, rounded to 191.
const ui::FitBox kClientUnits{0, 0, 214, 127};
const ui::FitBox kClientPixels{0, 0, 321, 191};

void CheckTextFitInARow(CCheckLog& log) {
  log.Step("controls get the room their texts need");
  // A row of the main dialog: label, edit field, a check box below that
  // spans the label's right edge, a button right of it, and a last label
  // that overlaps the button by one unit (as the About box's homepage line).
  const auto row = [](int labelNeed, int checkNeed, int lastNeed) {
    ui::FitControl label = Control(16, 15, 35, 8, labelNeed, 12);
    label.isLabel = true;
    ui::FitControl last = Control(15, 106, 92, 8, lastNeed, 12);
    last.isLabel = true;
    return std::vector<ui::FitControl>{label, Control(55, 14, 147, 13),
                                       Control(16, 89, 60, 10, checkNeed, 12),
                                       Control(106, 104, 50, 14, 40, 18), last};
  };

  // The needs sit at or just under the limits: 52 of 53, 90 of 90, and 136 of the 136 up to the
  // button. One pixel more for either of the last two would be a shortage.
  ui::FitResult fitted = ui::FitControlsToTexts(row(52, 90, 136), kClientUnits, kClientPixels);
  bool unchanged = !fitted.changed && fitted.clientWidth == 321 && fitted.clientHeight == 191;
  for (std::size_t i = 0; i < 5; ++i) {
    // The pixel boxes do not depend on the needs, so a row with zero needs serves as the untouched
    // layout to compare with.
    unchanged = unchanged && Same(fitted.pixels[i], row(0, 0, 0)[i].pixels);
  }
  log.Expect(unchanged, "where every text fits (the last label up to the button), nothing moves");

  // The label needs 61 and has 53, so 8 pixels are inserted at its right edge. What starts beyond
  // that edge shifts by 8 (the field from 83 to 91), and what spans it widens by 8 (the check box
  // from 90 to 98).
  fitted = ui::FitControlsToTexts(row(61, 0, 0), kClientUnits, kClientPixels);
  ExpectBox(log, fitted, 0, {24, 23, 61, 12}, "a label 8 pixels short grows at its right edge");
  ExpectBox(log, fitted, 1, {91, 21, 221, 20}, "the field right of it moves over, as wide");
  ExpectBox(log, fitted, 2, {24, 134, 98, 15}, "the check box spanning that edge grows");
  ExpectBox(log, fitted, 3, {167, 156, 75, 21}, "the button beyond it moves over");
  ExpectBox(log, fitted, 4, {23, 159, 146, 12}, "the last label spans the edge and grows");
  log.Expect(fitted.changed && fitted.clientWidth == 329 && fitted.clientHeight == 191,
             "the dialog grows by the same 8 pixels across: " + std::to_string(fitted.clientWidth) +
                 " x " + std::to_string(fitted.clientHeight));

  // Room is counted up to the button, not to the label's own right edge: 138 - 136 leaves 2 short,
  // although the label is itself 138 wide. It grows to 140 and so still overlaps the button by the
  // same 2 pixels.
  fitted = ui::FitControlsToTexts(row(0, 0, 138), kClientUnits, kClientPixels);
  ExpectBox(log, fitted, 4, {23, 159, 140, 12},
            "a label overlapping the button has room up to it: 2 pixels short there");
  ExpectBox(log, fitted, 3, {161, 156, 75, 21}, "the button moves over by those 2");

  // Insertions add up from left to right. The label's 8 pixels already widen the check box to 98,
  // so only 12 more are inserted for its need of 110; the button then moves by 20, from 159 to
  // 179.
  fitted = ui::FitControlsToTexts(row(61, 110, 0), kClientUnits, kClientPixels);
  ExpectBox(log, fitted, 2, {24, 134, 110, 15}, "a check box short after the label's growth");
  ExpectBox(log, fitted, 3, {179, 156, 75, 21}, "the button moves by both insertions");
  log.Expect(fitted.clientWidth == 341,
             "the dialog by both: " + std::to_string(fitted.clientWidth));
}

void CheckTextFitAcrossRows(CCheckLog& log) {
  log.Step("edges that line up stay lined up; rows move down; icons keep their size");
  ui::FitResult fitted;
  // Both labels end at unit 51 and are 53 pixels wide, short by 8 and by 3. The shared edge takes
  // the larger shortage, not the sum of 11, so both end up 61 wide.
  ui::FitControl a = Control(16, 15, 35, 8, 61, 12);
  ui::FitControl b = Control(16, 33, 35, 8, 56, 12);
  a.isLabel = b.isLabel = true;
  ui::FitControl icon = Control(14, 14, 20, 20);
  // An icon's pixel size does not follow the dialog units: 20 units would give 30 pixels, so 32 is
  // set by hand.
  icon.pixels.cx = icon.pixels.cy = 32;
  icon.fixedSize = true;
  ui::FitControl tall = Control(42, 14, 114, 8, 0, 20);
  tall.isLabel = true;
  fitted = ui::FitControlsToTexts({a, b, Control(55, 31, 147, 13)}, kClientUnits, kClientPixels);
  ExpectBox(log, fitted, 1, {24, 50, 61, 12}, "a label needing less grows with the longer");
  ExpectBox(log, fitted, 2, {91, 47, 221, 20}, "the field after them moves by the larger need");
  // The same rule applied downward: the label has 12 pixels of height and needs 20, so 8 are
  // inserted at its lower edge, unit 22. The icon reaches from unit 14 to 34 across that edge and
  // would stretch to 40 if it were not marked as fixed in size.
  fitted =
      ui::FitControlsToTexts({icon, tall, Control(42, 27, 114, 8)}, kClientUnits, kClientPixels);
  ExpectBox(log, fitted, 1, {63, 21, 171, 20}, "a label 8 pixels short in height grows down");
  ExpectBox(log, fitted, 2, {63, 49, 171, 12}, "the line below moves down");
  ExpectBox(log, fitted, 0, {21, 21, 32, 32}, "the icon spanning that edge keeps its size");
  log.Expect(fitted.clientHeight == 199 && fitted.clientWidth == 321,
             "the dialog grows down only: " + std::to_string(fitted.clientWidth) + " x " +
                 std::to_string(fitted.clientHeight));
}

void CheckTextFitLayout(CCheckLog& log) {
  CheckTextFitInARow(log);
  CheckTextFitAcrossRows(log);
}

// A single & marks the access key and is not drawn, while a pair draws one &. Pairs are taken from
// the left, so in &&&x the first two give & and the third only marks the x. An & with nothing
// after it stays.
void CheckDrawnText(CCheckLog& log) {
  log.Step("the text a button or static draws, measured for its room");
  const struct {
    const wchar_t* text;
    const wchar_t* drawn;
  } cases[] = {
      {L"关于 Zarvel(&A)...", L"关于 Zarvel(A)..."},
      {L"R&&D", L"R&D"},
      {L"&&&x", L"&x"},
      {L"末尾&", L"末尾&"},
      {L"删除临时文件", L"删除临时文件"},
  };
  for (const auto& c : cases) {
    log.ExpectEq(ui::DrawnText(c.text), c.drawn, Utf8(c.text));
  }
}

}  // namespace

void CheckCommandLineFiles(CCheckLog& log) {
  log.Step("the files a command line names");
  wchar_t folder[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  // A relative name is expected in full, under the current folder. That folder ends in a backslash
  // only at the root of a drive, which is why the part.nc case adds one conditionally.
  const std::string here = win32::Narrow(folder);
  struct Case {
    const wchar_t* commandLine;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {L"Zarvel.exe", {}},
      {L"\"C:\\Program Files\\Zarvel.exe\" \"D:\\零件 1.nc\"", {"D:\\零件 1.nc"}},
      {L"Zarvel.exe D:\\a.nc \"D:\\b c.nc\"", {"D:\\a.nc", "D:\\b c.nc"}},
      {L"Zarvel.exe part.nc", {here + (here.back() == '\\' ? "" : "\\") + "part.nc"}},
      {L"Zarvel.exe \"\"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> files = ui::CommandLineFiles(c.commandLine);
    std::string seen;
    // The brackets show in the log where each name begins and ends, since names may hold spaces.
    for (const std::string& f : files) seen += " [" + f + "]";
    log.Expect(files == c.files, win32::Narrow(c.commandLine) + " ->" + seen);
  }
}

// One log goes through all the groups, so its count of failures covers the whole run and decides
// the exit status.
int wmain() {
  CCheckLog log;
  CheckIconOrigin(log);
  CheckModuleNames(log);
  CheckFilter(log);
  CheckFileErrorText(log);
  CheckAboutItem(log);
  CheckCommandLineFiles(log);
  CheckTextFitLayout(log);
  CheckDrawnText(log);
  std::printf("%d check(s) failed\n", log.Failures());
  return log.Failures() == 0 ? 0 : 1;
}
