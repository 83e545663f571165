/*
 * Shared checks for the UI scenarios: they drive the program through a CZarvelSession, compare
 * what it shows with what is wanted, and log each comparison in the context's log. A mismatch is
 * logged and the checks go on, except where a window that never came leaves nothing to look at.
 */
#include "expectations.h"

#include "text_fit_checks.h"
#include "win32_text.h"

namespace zarvel::wine_test {

std::wstring DriverContext::AppTitle() const {
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, the start of the path.
  const std::size_t name = exePath.find_last_of(L"\\/") + 1;
  const std::size_t dot = exePath.find_last_of(L'.');
  // A dot before the name belongs to a folder: in "C:\v1.2\Zarvel" the dot is at 5 and the name at
  // 8, so the whole "Zarvel" is taken.
  return exePath.substr(name,
                        dot == std::wstring::npos || dot < name ? std::wstring::npos : dot - name);
}

std::wstring W(const char* utf8) {
  return win32::Widen(utf8);
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ExpectMessageBox(CZarvelSession& app, DriverContext& ctx, const ExpectedBox& want) {
  MessageBoxSeen box = app.NextMessageBox();
  // Without a window the checks below would have nothing to examine, so only this one failure is
  // logged.
  if (!ctx.log.Expect(box.window != nullptr,
                      "a message box appears: \"" + Utf8(want.text) + "\"")) {
    return L"";
  }
  if (!want.text.empty()) ctx.log.ExpectEq(box.text, want.text, "  its text");
  ctx.log.ExpectEq(box.caption, want.caption.empty() ? ctx.AppTitle() : want.caption,
                   "  its caption");
  ctx.log.Expect(box.owner == (want.ownedByMain ? app.Main() : nullptr),
                 want.ownedByMain ? "  owned by the main dialog" : "  without an owner");
  ctx.log.Expect(box.hasIcon == want.stopIcon, want.stopIcon ? "  with an icon" : "  no icon");
  // The texts are measured in the live window, so this has to come before the box is closed.
  ExpectTextsWhole(box.window, 0, ctx, "  message box");
  ctx.log.Expect(app.CloseMessageBox(box), "  OK closes it");
  return box.text;
}

void ExpectFields(CZarvelSession& app, DriverContext& ctx, const FieldTexts& want) {
  for (int i = 0; i < 5; ++i) {
    // The control ids must stay consecutive: want[0] belongs to 1001 and want[4] to 1005.
    const int id = 1001 + i;
    ctx.log.ExpectEq(app.Field(id), want[i], "field " + std::to_string(id));
  }
}

void ExpectFieldsEmpty(CZarvelSession& app, DriverContext& ctx) {
  // The braces make five empty strings, one for each field.
  ExpectFields(app, ctx, FieldTexts{});
}

bool BrowseTo(CZarvelSession& app, DriverContext& ctx, const std::wstring& path) {
  OpenDialogSeen dialog = app.ClickBrowse();
  if (!ctx.log.Expect(dialog.window != nullptr, "browse opens the open-file dialog")) return false;
  return ctx.log.Expect(app.ChooseFile(dialog, path), "chose " + Utf8(path));
}

void ExpectSettled(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Expect(app.SettlesWithoutPopup(), "the dialog is idle, with no other window open");
}

void ExpectTextsWhole(HWND window, int templateId, DriverContext& ctx, const std::string& what) {
  LOGFONTW font{};
  const bool known =
      templateId ? TemplateFont(ctx.exePath, templateId, &font) : MessageBoxFont(&font);
  if (ctx.log.Expect(known, what + ": its font is known")) {
    ExpectTextsFit(window, font, ctx.log, what);
  }
}

void PauseForScreenshot(DriverContext& ctx, const char* name) {
  if (!ctx.lingerMs) return;
  ctx.log.Note(std::string("SCREENSHOT NOW ") + name);
  ::Sleep(ctx.lingerMs);
}

}  // namespace zarvel::wine_test
