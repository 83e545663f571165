#pragma once

// Checks that several scenarios share.

#include <array>
#include <string>

#include "driver_context.h"

namespace zarvel::wine_test {

// A program text (UTF-8) as the wide API shows it.
std::wstring W(const char* utf8);

bool FileExists(const std::wstring& path);

// What a message box should look like.
struct ExpectedBox {
  ExpectedBox(std::wstring text, std::wstring caption = L"", bool ownedByMain = true,
              bool stopIcon = false)
      : text(std::move(text)),
        caption(std::move(caption)),
        ownedByMain(ownedByMain),
        stopIcon(stopIcon) {}

  std::wstring text;     // any text when empty
  std::wstring caption;  // the application title when empty
  bool ownedByMain;
  bool stopIcon;
};

// Waits for the next box, checks it against `want` and closes it. Returns
// the box's text (empty when none came).
std::wstring ExpectMessageBox(CZarvelSession& app, DriverContext& ctx, const ExpectedBox& want);

// The five edit fields IDC_PATH .. IDC_LIFT_COUNT.
using FieldTexts = std::array<std::wstring, 5>;
void ExpectFields(CZarvelSession& app, DriverContext& ctx, const FieldTexts& want);
void ExpectFieldsEmpty(CZarvelSession& app, DriverContext& ctx);

// Browses to `path`; false (after logging why) when the open-file dialog
// did not come or go.
bool BrowseTo(CZarvelSession& app, DriverContext& ctx, const std::wstring& path);

// After a command: the program is idle again and shows no other window.
void ExpectSettled(CZarvelSession& app, DriverContext& ctx);

// Every text of the window is shown whole: a dialog of template
// `templateId`, or a message box when that is 0.
void ExpectTextsWhole(HWND window, int templateId, DriverContext& ctx, const std::string& what);

// With --linger-ms: says "SCREENSHOT NOW `name`" and waits, so that the test
// script can take a picture of the screen.
void PauseForScreenshot(DriverContext& ctx, const char* name);

}  // namespace zarvel::wine_test
