// zarvel-win32-units: checks of the Windows front end's own small pieces
// that no window shows directly: run under Wine by scripts/test.d/50-wine.sh.
// Exit status 0 when every check passed.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check_log.h"
#include "file_error_text.h"
#include "file_filter.h"
#include "icon_origin.h"
#include "module_names.h"
#include "outside_files.h"
#include "resource.h"
#include "system_menu.h"
#include "win32_text.h"
#include "zarvel_texts.h"

using namespace zarvel;
using namespace zarvel::wine_test;

namespace {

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
  struct Case {
    const wchar_t* path;
    const wchar_t* title;
    const wchar_t* help;
  } cases[] = {
      {L"C:\\tools\\Zarvel.exe", L"Zarvel", L"C:\\tools\\Zarvel.HLP"},
      {L"D:\\数控\\抬刀.工具.exe", L"抬刀.工具", L"D:\\数控\\抬刀.工具.HLP"},
      {L"C:\\v2.0\\Zarvel", L"Zarvel", L"C:\\v2.0\\Zarvel.HLP"},
      {L"Zarvel.exe", L"Zarvel", L"Zarvel.HLP"},
  };
  for (const Case& c : cases) {
    log.ExpectEq(ui::AppNameFromModulePath(c.path), c.title, "title of " + Utf8(c.path));
    log.ExpectEq(ui::HelpPathFromModulePath(c.path), c.help, "help file of " + Utf8(c.path));
  }
}

void CheckFilter(CCheckLog& log) {
  log.Step("the open-file filter");
  const std::wstring want(L"NC数控文件 (*.nc)\0*.nc\0\0", 20);
  log.ExpectEq(ui::ToOpenFileFilter(texts::kFilterDescription, texts::kFilterPattern), want,
               "NC数控文件 (*.nc) with *.nc");
  const std::wstring empty(L"\0\0\0", 3);
  log.ExpectEq(ui::ToOpenFileFilter("", ""), empty, "an empty description and pattern");
}

void CheckFileErrorText(CCheckLog& log) {
  log.Step("the text of a file exception");
  FileError error;
  FailWith(&error, "D:\\jobs\\零件.nc", FileError::Code::kSystem, ERROR_ACCESS_DENIED);
  const std::string text = FileErrorText(error);
  const std::string want = std::string(texts::kFileErrorHeading) + "\nD:\\jobs\\零件.nc\n" +
                           win32::ErrorText(ERROR_ACCESS_DENIED);
  log.ExpectEq(win32::Widen(text), win32::Widen(want), "heading, full path, cause");
}

void CheckAboutItem(CCheckLog& log) {
  log.Step("the About item of the system menu");
  HMENU menu = ::CreatePopupMenu();
  log.Expect(!ui::AppendAboutItem(menu, L"") && ::GetMenuItemCount(menu) == 0,
             "an empty string 101 adds nothing");
  log.Expect(ui::AppendAboutItem(menu, L"关于 Zarvel(&A)...") && ::GetMenuItemCount(menu) == 2,
             "a text adds a separator and the item");
  log.Expect(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR, "first the separator");
  log.Expect(::GetMenuItemID(menu, 1) == IDM_ABOUTBOX, "then the item with command 0x0010");
  ::DestroyMenu(menu);
}

}  // namespace

void CheckCommandLineFiles(CCheckLog& log) {
  log.Step("the files a command line names");
  wchar_t folder[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, folder);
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
    for (const std::string& f : files) seen += " [" + f + "]";
    log.Expect(files == c.files, win32::Narrow(c.commandLine) + " ->" + seen);
  }
}

int wmain() {
  CCheckLog log;
  CheckIconOrigin(log);
  CheckModuleNames(log);
  CheckFilter(log);
  CheckFileErrorText(log);
  CheckAboutItem(log);
  CheckCommandLineFiles(log);
  std::printf("%d check(s) failed\n", log.Failures());
  return log.Failures() == 0 ? 0 : 1;
}
