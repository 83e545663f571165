// Browse and convert, with the programs the test script prepares:
//   零件.nc, keep.nc, notice.nc, locked.nc, blocked.nc: tests/data/fixtures/lifts.nc
//   plain.nc: tests/data/fixtures/plain.nc (no lift, no tool parameters)
//   risky-yes.nc, risky-no.nc, risky-cancel.nc: tests/data/fixtures/risky.nc
//     (a lift whose removal feeds across at depth, then a plain one)
//   held.nc, LLL...L\long.nc (a path of 250 characters): lifts.nc as well
//   empty.nc: 0 bytes
//   blocked.nc.temp: a folder, so that no working copy can be made
//   plain: does not exist (only plain.nc does)
// The script compares the rewritten programs with the expected ones.

#include <cstring>

#include "expectations.h"
#include "resource.h"
#include "ui_probe.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"

namespace zarvel::wine_test {
namespace {

// What the analysis of tests/data/fixtures/lifts.nc shows (its comment is GBK).
const wchar_t kLiftsToolParam[] = L"T0 (D6 平底刀 R0)";
// Field texts are compared as strings, so the trailing point belongs to the expectation: "50"
// would not match.
const wchar_t kLiftsSafeHeight[] = L"50.";
const wchar_t kLiftsCount[] = L"3";

std::wstring Temp(const std::wstring& path) {
  return path + W(kWorkingCopySuffix);
}

// The opening part of the success message, with the program's full path. Callers append Saved(),
// and for a kept risky lift the kept count goes between the two.
std::wstring Converted(const std::wstring& path) {
  return W(texts::kConvertedBefore) + path + W(texts::kConvertedAfter);
}

// What follows it: the time saved, in whole seconds (the default machine).
std::wstring Saved(const wchar_t* seconds) {
  // The expectations round to the nearest second: 3.57 s is expected as "4", 1.16 s as "1" and
  // 2.32 s as "2".
  return W(texts::kSavedAbout) + seconds + W(texts::kSeconds);
}

// lifts.nc: three lifts of 48 mm up and down, 3.57 s.
const wchar_t kLiftsSaved[] = L"4";

// Browses to one of the lifts programs and checks what the dialog shows.
bool BrowseLifts(CZarvelSession& app, DriverContext& ctx, const std::wstring& path) {
  if (!BrowseTo(app, ctx, path)) return false;
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  return ctx.log.Expect(FileExists(Temp(path)), "the working copy exists");
}

// Returns true only when the system has accepted the text. The clipboard is closed on each path
// after it was opened, because no other program can open it until then.
bool SetClipboardText(const std::wstring& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  // The terminating null is counted too, as CF_UNICODETEXT ends at it: "pasted" takes 7
  // characters, 14 bytes with Windows' 2-byte wchar_t.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // The clipboard takes memory handles allocated as moveable, hence the lock around the copy.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool set = false;
  if (memory) {
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // Once SetClipboardData succeeds the system owns the memory and it must not be freed here;
    // only after a refusal is it still ours.
    if (!set) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return set;
}

// Failures come back as bracketed sentences instead of an empty string, so that the caller's
// ExpectEq fails and its log shows which step went wrong.
std::wstring ClipboardText() {
  if (!::OpenClipboard(nullptr)) return L"(the clipboard does not open)";
  std::wstring text = L"(no text on the clipboard)";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    // The text is copied into the string while the memory is locked and the clipboard open; the
    // clipboard owns that memory, so the pointer must not be kept past this block.
    text = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

// TRUNCATE_EXISTING fails on a missing file instead of creating one, so true means that an
// existing file was emptied. With a share mode of 0 the call also fails while anyone else has the
// file open.
bool TruncateFile(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

// The question as it shows: its caption, owner and icon, the risky lift
// and not the plain one, its buttons' labels and the default button.
void ExpectRiskyLiftQuestion(CZarvelSession& app, DriverContext& ctx, const MessageBoxSeen& box) {
  // The box has to be open still, since its controls are read below; CheckRiskyLiftQuestion
  // answers it only after this returns.
  ctx.log.ExpectEq(box.caption, ctx.AppTitle(), "  its caption");
  ctx.log.Expect(box.owner == app.Main(), "  owned by the main dialog");
  ctx.log.Expect(box.hasIcon, "  with its warning icon");
  ctx.log.Expect(box.text.find(L"第 4 行：刀具低于原程序的高度进给横移") != std::wstring::npos,
                 "  names the risky lift: " + Utf8(box.text));
  ctx.log.Expect(box.text.find(L"第 7 行") == std::wstring::npos, "  not the plain one");
  // The buttons say what they do.
  const struct {
    int id;
    const char* label;
  } buttons[] = {{IDYES, texts::kKeepRisky}, {IDNO, texts::kRemoveAll}, {IDCANCEL, texts::kCancel}};
  for (const auto& button : buttons) {
    const HWND control = ::GetDlgItem(box.window, button.id);
    // Zeroed, so that a missing button compares as an empty label and fails by name instead of
    // reading stray characters.
    wchar_t label[64] = {};
    if (control != nullptr) ::GetWindowTextW(control, label, 64);
    ctx.log.ExpectEq(std::wstring(label), W(button.label),
                     "  button " + std::to_string(button.id) + "'s label");
  }
  // The default button has the focus and the default push button's style.
  const HWND yes = ::GetDlgItem(box.window, IDYES);
  const LONG_PTR yesStyle = ::GetWindowLongPtrW(yes, GWL_STYLE);
  // The button kinds are values and not separate bits, so they are compared under the mask.
  // Testing the bit alone would let an auto check box pass: 3 & 1 is 1, but 3 is not
  // BS_DEFPUSHBUTTON.
  ctx.log.Expect((yesStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON,
                 "  保留有风险的 is the default button");
}

}  // namespace

// Needs a session in which no program is loaded: only then does a convert answer with the request
// to choose a file and leave the fields empty.
void CheckConvertWithoutFile(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("convert before any browse");
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {W(texts::kChooseFile)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
}

// Goes through the open-file dialog step by step, so that the dialog itself can be checked before
// a file is chosen. It leaves 零件.nc loaded, which the cancelled browse, the read-only check and
// the convert with typed fields all start from; they do not browse to it themselves.
void CheckBrowseAnalyses(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("browse to 零件.nc");
  OpenDialogSeen dialog = app.ClickBrowse();
  // Without the dialog there is nothing to inspect or answer, so the rest of the scenario is
  // skipped.
  if (!ctx.log.Expect(dialog.window != nullptr, "browse opens the open-file dialog")) return;
  ctx.log.Expect(dialog.owner == app.Main(), "owned by the main dialog");
  ctx.log.Expect(!::IsWindowEnabled(app.Main()), "the main dialog is disabled meanwhile");
  ctx.log.ExpectEq(dialog.firstFilter, W(texts::kFilterDescription), "the file-type filter");
  ctx.log.Expect(!dialog.readOnlyBoxShown, "no read-only box");
  ctx.log.ExpectEq(dialog.initialName, L"", "no initial file name");
  const std::wstring path = ctx.In(L"零件.nc");
  ctx.log.Expect(app.ChooseFile(dialog, path), "chose " + Utf8(path));
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  ctx.log.Expect(FileExists(Temp(path)), "the working copy exists");
  PauseForScreenshot(ctx, "browsed");
}

// Expects 零件.nc to be loaded already. Cancelling must neither clear its fields nor replace them.
void CheckCancelledBrowse(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("browse, then cancel");
  const std::wstring path = ctx.In(L"零件.nc");
  OpenDialogSeen dialog = app.ClickBrowse();
  if (!ctx.log.Expect(dialog.window != nullptr, "browse opens the open-file dialog")) return;
  ctx.log.Expect(app.CancelFileChoice(dialog), "Cancel closes it");
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
}

// Expects 零件.nc to be loaded. Each field gets every kind of edit, must still hold its text, and
// must then yield that text to a copy.
void CheckFieldsReadOnly(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("the fields of 零件.nc take no typing, and their texts can be copied");
  const std::wstring path = ctx.In(L"零件.nc");
  const FieldTexts shown = {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount};
  // Relies on the five field ids being consecutive from IDC_PATH and in the order of FieldTexts:
  // path, working copy, tool parameter, safe height, lift count. Renumbering one of them in the
  // resources breaks the pairing of id and shown[i].
  for (int i = 0; i < 5; ++i) {
    const int id = IDC_PATH + i;
    const std::string what = "  field " + std::to_string(id);
    const HWND field = ::GetDlgItem(app.Main(), id);
    ctx.log.Expect(::GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY, what + " is read-only");
    // Set anew on each pass, because the pass before left its own field's text there. A paste that
    // got through would show as "pasted", and a copy that did nothing would leave "pasted" for the
    // last check.
    ctx.log.Expect(SetClipboardText(L"pasted"), "  the clipboard holds another text");
    // What a user's keys and the field's menu would send, then a selection
    // of the whole text, which shows when they have all been handled.
    ::PostMessageW(field, WM_CHAR, L'7', 1);
    ::PostMessageW(field, WM_CHAR, VK_BACK, 1);
    ::PostMessageW(field, WM_KEYDOWN, VK_DELETE, 0x01530001);
    for (UINT message : {WM_CUT, WM_PASTE, WM_CLEAR}) ::PostMessageW(field, message, 0, 0);
    ::PostMessageW(field, EM_SETSEL, 0, -1);
    // EM_GETSEL returns the start in the low word and the end in the high word. For "50." the
    // whole selection is 0 to 3, which is 0x00030000.
    const DWORD whole = MAKELONG(0, shown[i].size());
    // The edits were posted and are handled later, in their order, so the selection is polled.
    // Reading the text before it appears could miss an edit still in the queue.
    ctx.log.Expect(WaitUntil([field, whole] {
                     return static_cast<DWORD>(::SendMessageW(field, EM_GETSEL, 0, 0)) == whole;
                   }),
                   what + ": its whole text is selected");
    ctx.log.ExpectEq(app.Field(id), shown[i], what + " keeps its text");
    ::SendMessageW(field, WM_COPY, 0, 0);
    ctx.log.ExpectEq(ClipboardText(), shown[i], what + ": its text is copied");
  }
  ExpectSettled(app, ctx);
}

// Expects 零件.nc to be loaded, and ends its use by converting it. The message must still be that of
// the analysis, 4 seconds saved, although the fields now say 0 lifts and a height of 999.
void CheckConvertIgnoresTypedFields(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step(
      "convert 零件.nc after other texts are set into the safe-height and lift-count fields");
  const std::wstring path = ctx.In(L"零件.nc");
  app.TypeInto(IDC_SAFE_HEIGHT, L"999.");
  app.TypeInto(IDC_LIFT_COUNT, L"0");
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {Converted(path) + Saved(kLiftsSaved)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(!FileExists(Temp(path)), "the working copy is deleted");
}

void CheckConvertKeepingBoth(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("convert keep.nc with both check boxes cleared");
  const std::wstring path = ctx.In(L"keep.nc");
  // Returning here is harmless to later scenarios, as the check boxes have not been touched yet.
  if (!BrowseLifts(app, ctx, path)) return;
  app.SetChecked(IDC_DELETE_TEMP, false);
  app.SetChecked(IDC_DELETE_TOOL, false);
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {Converted(path) + Saved(kLiftsSaved)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(FileExists(Temp(path)), "the working copy stays");
  ctx.log.Expect(!app.Checked(IDC_DELETE_TEMP) && !app.Checked(IDC_DELETE_TOOL),
                 "the check boxes keep their state");
  // Checked again for the scenarios that follow in this session, which expect the working copy to
  // be deleted after a convert.
  app.SetChecked(IDC_DELETE_TEMP, true);
  app.SetChecked(IDC_DELETE_TOOL, true);
}

// With nothing to remove, the convert reports each lack in a box of its own, lifts first and tool
// parameters second, and still finishes: the fields are cleared and the working copy goes.
void CheckNothingToConvert(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("convert plain.nc: no lifts, no tool parameters");
  const std::wstring path = ctx.In(L"plain.nc");
  if (!BrowseTo(app, ctx, path)) return;
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {path, Temp(path), L"", L"10.", L"0"});
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {W(texts::kNoLifts)});
  ExpectMessageBox(app, ctx, {W(texts::kNoToolParam)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(!FileExists(Temp(path)), "the working copy is deleted");
}

// The question before a convert that would remove a risky lift, and its
// three answers; the script compares what each wrote with
// tests/data/fixtures/risky.keep.nc, risky.remove.nc and risky.nc.
void CheckRiskyLiftQuestion(CZarvelSession& app, DriverContext& ctx) {
  // Each answer has a program of its own, since a convert rewrites the file and the next question
  // needs an untouched one.
  const struct {
    const wchar_t* name;
    int button;
  } answers[] = {{L"risky-yes.nc", IDYES}, {L"risky-no.nc", IDNO}, {L"risky-cancel.nc", IDCANCEL}};
  for (const auto& answer : answers) {
    const std::wstring path = ctx.In(answer.name);
    ctx.log.Step("convert " + Utf8(path) + ": the risky-lift question");
    if (!BrowseTo(app, ctx, path)) return;
    ExpectSettled(app, ctx);
    app.ClickConvert();
    // The box is fetched without being answered, so that it can be inspected while open and then
    // answered with this row's button.
    const MessageBoxSeen box = app.NextMessageBox();
    if (!ctx.log.Expect(box.window != nullptr, "the question comes")) return;
    ExpectRiskyLiftQuestion(app, ctx, box);
    ctx.log.Expect(app.AnswerMessageBox(box, answer.button), "  answered");
    // Cancel stops the convert before anything is written: both lifts are still counted, and the
    // dialog stays ready for another try. No success message follows, hence the continue.
    if (answer.button == IDCANCEL) {
      ExpectSettled(app, ctx);
      ExpectFields(app, ctx, {path, Temp(path), L"T0 (D6)", L"50.", L"2"});
      ctx.log.Expect(FileExists(Temp(path)), "取消 keeps the working copy");
      continue;
    }
    // The message is built in the order it shows: the path, then for yes the one lift that was
    // kept, then the time saved. The answer no keeps nothing, so the middle part is left out.
    std::wstring converted = Converted(path);
    if (answer.button == IDYES) converted += W(texts::kKeptBefore) + L"1" + W(texts::kKeptAfter);
    // 是 removes the plain lift (1.16 s), 否 both (2.32 s).
    converted += Saved(answer.button == IDYES ? L"1" : L"2");
    ExpectMessageBox(app, ctx, {converted});
    ExpectSettled(app, ctx);
    ExpectFieldsEmpty(app, ctx);
    ctx.log.Expect(!FileExists(Temp(path)), "the working copy is deleted");
  }
}

// A file of 0 bytes is refused with the kFileTooLarge message, before a working copy is made.
void CheckEmptyFile(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("browse to empty.nc (0 bytes)");
  const std::wstring path = ctx.In(L"empty.nc");
  if (!BrowseTo(app, ctx, path)) return;
  ExpectMessageBox(app, ctx, {W(texts::kFileTooLarge)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(!FileExists(Temp(path)), "no working copy");
}

void CheckMissingFile(CZarvelSession& app, DriverContext& ctx) {
  // Only plain.nc exists: without a default extension "plain" stays "plain".
  ctx.log.Step("browse to plain, which does not exist");
  const std::wstring path = ctx.In(L"plain");
  if (!BrowseTo(app, ctx, path)) return;
  // If .nc were added to the name, plain.nc would be analysed and this box would not come.
  ExpectMessageBox(app, ctx, {W(texts::kOpenFailed)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
}

// The program can be read but its copy cannot be made. Both paths then stay in the fields while
// the three results of the analysis remain empty.
void CheckCopyFailure(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("browse to blocked.nc, whose working copy cannot be made");
  const std::wstring path = ctx.In(L"blocked.nc");
  if (!BrowseTo(app, ctx, path)) return;
  ExpectedBox stop{L"", L"", true, true};
  // The box is expected without a fixed text, because its last line, the cause, is not known here.
  // The returned text is checked piece by piece instead.
  const std::wstring text = ExpectMessageBox(app, ctx, stop);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  ctx.log.Expect(text.rfind(W(texts::kFileErrorHeading) + L"\n" + Temp(path) + L"\n", 0) == 0,
                 "  it names the working copy's full path");
  // The 2 stands for the two line feeds. A heading of 5 characters and a path of 20 make a prefix
  // of 27, so at least 28 are needed for a cause to follow.
  ctx.log.Expect(text.size() > W(texts::kFileErrorHeading).size() + Temp(path).size() + 2,
                 "  and the cause");
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {path, Temp(path), L"", L"", L""});
}

// A program whose path has 250 characters (the script makes its folder):
// its working copy's has 255, and the files made beside them more than
// MAX_PATH.
void CheckLongPath(CZarvelSession& app, DriverContext& ctx) {
  // The folder's 239 characters and the 8 of \long.nc make 247, which leaves 3 for what ctx.In
  // puts in front, as in C:\.
  const std::wstring path = ctx.In(std::wstring(239, L'l').c_str()) + L"\\long.nc";
  ctx.log.Step("browse and convert a program whose path has " + std::to_string(path.size()) +
               " characters");
  // A work folder of another length would move the path away from the limit under test, so the
  // length is checked before it is relied on.
  ctx.log.Expect(path.size() == 250, "its path has 250 characters");
  if (!BrowseLifts(app, ctx, path)) return;
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {Converted(path) + Saved(kLiftsSaved)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(!FileExists(Temp(path)), "the working copy is deleted");
}

// held.nc, while the driver, another program, has it open.
void CheckHeldProgram(CZarvelSession& app, DriverContext& ctx) {
  // Two halves: a writer blocks the browse, then a reader blocks the convert. Both must give the
  // same in-use message, which names the program and not its working copy.
  const std::wstring path = ctx.In(L"held.nc");
  const ExpectedBox inUse{
      W(texts::kFileErrorHeading) + L"\n" + path + L"\n" + W(texts::kCauseInUse), L"", true, true};
  ctx.log.Step("browse to held.nc while another program writes it");
  // This handle denies others neither reading nor writing. An application that tolerated a writer
  // would therefore open the file, and the in-use box would not come.
  HANDLE held = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (!ctx.log.Expect(held != INVALID_HANDLE_VALUE, "another program opened it for writing"))
    return;
  // An if in place of an early return, so that the handle is closed whether or not the browse
  // worked; left open, it would also spoil the second half.
  if (BrowseTo(app, ctx, path)) {
    ExpectMessageBox(app, ctx, inUse);
    ExpectSettled(app, ctx);
    ExpectFieldsEmpty(app, ctx);
    ctx.log.Expect(!FileExists(Temp(path)), "no working copy is made");
    // The refused browse must leave no program chosen, so a convert asks for a file as it does at
    // the start.
    app.ClickConvert();
    ExpectMessageBox(app, ctx, {W(texts::kChooseFile)});
    ExpectSettled(app, ctx);
  }
  ::CloseHandle(held);

  ctx.log.Step("convert held.nc while another program reads it");
  if (!BrowseLifts(app, ctx, path)) return;
  // Opened only after the browse has settled, so that the reader stands in the way of the convert
  // and not of the analysis.
  held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  if (!ctx.log.Expect(held != INVALID_HANDLE_VALUE, "another program opened it for reading"))
    return;
  app.ClickConvert();
  ExpectMessageBox(app, ctx, inUse);
  ExpectSettled(app, ctx);
  // Everything stays, so that the user can try again once it is closed.
  ExpectFields(app, ctx, {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  ::CloseHandle(held);
  // The second try comes without a new browse: what the refused convert left in place has to be
  // enough to finish the work.
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {Converted(path) + Saved(kLiftsSaved)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
}

// The convert must notice that the working copy is no longer what the browse left. It then gives
// up the loaded program and clears the fields, unlike a failed write, which keeps them.
void CheckWorkingCopyEmptied(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("convert notice.nc after its working copy was emptied");
  const std::wstring path = ctx.In(L"notice.nc");
  if (!BrowseLifts(app, ctx, path)) return;
  // This also needs the application to have closed the working copy after the browse, since
  // TruncateFile shares the file with nobody.
  ctx.log.Expect(TruncateFile(Temp(path)), "emptied the working copy");
  app.ClickConvert();
  ExpectMessageBox(app, ctx, {W(texts::kFileChanged)});
  ExpectSettled(app, ctx);
  ExpectFieldsEmpty(app, ctx);
  ctx.log.Expect(FileExists(Temp(path)), "the working copy is not deleted");
}

void CheckWriteFailure(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("convert locked.nc after a folder took its place");
  const std::wstring path = ctx.In(L"locked.nc");
  if (!BrowseLifts(app, ctx, path)) return;
  // The order matters: a folder can take the name only once the file is gone, and && skips
  // creating it when the deletion failed.
  ctx.log.Expect(::DeleteFileW(path.c_str()) && ::CreateDirectoryW(path.c_str(), nullptr),
                 "replaced locked.nc with a folder");
  app.ClickConvert();
  ExpectedBox stop{L"", L"", true, true};
  const std::wstring text = ExpectMessageBox(app, ctx, stop);
  ctx.log.Expect(text.rfind(W(texts::kFileErrorHeading) + L"\n" + path + L"\n", 0) == 0,
                 "  it names the program's full path");
  ExpectSettled(app, ctx);
  // A failed write keeps the fields and the working copy. Here the copy is what remains of the
  // program's text, as the program itself was deleted above.
  ExpectFields(app, ctx, {path, Temp(path), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  ctx.log.Expect(FileExists(Temp(path)), "the working copy stays");
}

// A single dropped file must end in the same state as a browse. Of several, the first is loaded
// after a notice and the others are not touched.
void CheckDroppedFiles(CZarvelSession& app, DriverContext& ctx) {
  ctx.log.Step("drop dropped.nc on the dialog, then first.nc and second.nc together");
  const std::wstring dropped = ctx.In(L"dropped.nc");
  ctx.log.Expect(app.DropFiles({dropped}), "dropped " + Utf8(dropped));
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {dropped, Temp(dropped), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  ctx.log.Expect(FileExists(Temp(dropped)), "its working copy exists");

  const std::wstring first = ctx.In(L"first.nc");
  const std::wstring second = ctx.In(L"second.nc");
  ctx.log.Expect(app.DropFiles({first, second}), "dropped two files");
  ExpectMessageBox(app, ctx, {W(texts::kOnlyFirstFile)});
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {first, Temp(first), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  // A browse would have left a working copy beside second.nc, so its absence shows that the file
  // was not loaded as well.
  ctx.log.Expect(!FileExists(Temp(second)), "the second file is left alone");
}

// Takes no session because it starts its own: the path has to be on the command line when the
// process begins.
void CheckFileOnCommandLine(DriverContext& ctx) {
  ctx.log.Step("Zarvel.exe opened.nc browses opened.nc at start");
  const std::wstring opened = ctx.In(L"opened.nc");
  CZarvelSession app;
  if (!ctx.log.Expect(app.Start(ctx.exePath, {opened}), "Zarvel.exe opened.nc starts")) return;
  ExpectSettled(app, ctx);
  ExpectFields(app, ctx, {opened, Temp(opened), kLiftsToolParam, kLiftsSafeHeight, kLiftsCount});
  ctx.log.Expect(FileExists(Temp(opened)), "its working copy exists");
  // Starts at 1, so that a code which was never filled in cannot pass for success.
  DWORD exitCode = 1;
  ctx.log.Expect(app.CloseAndWait(&exitCode) && exitCode == 0, "it ends with exit code 0");
}

}  // namespace zarvel::wine_test
