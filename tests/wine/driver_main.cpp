// zarvel-ui-driver: starts Zarvel.exe and uses it as a user would, through
// its windows, checking what it shows and what it leaves on disk.
//
//   zarvel-ui-driver Zarvel.exe WORK_FOLDER [--linger-ms N]
//
// WORK_FOLDER holds the NC programs that scripts/test.d/50-wine.sh prepares.
// Exit status 0 when every check passed.

#include <windows.h>

#include <cstdio>
#include <string>

#include "driver_context.h"
#include "win32_text.h"

using namespace zarvel::wine_test;

namespace {

void RunScenarios(CZarvelSession& app, DriverContext& ctx) {
  for (auto* scenario :
       {CheckStartState, CheckEnterKeepsDialog, CheckConvertWithoutFile, CheckBrowseAnalyses,
        CheckCancelledBrowse, CheckAboutBox, CheckConvertIgnoresTypedFields,
        CheckConvertKeepingBoth, CheckNothingToConvert, CheckEmptyFile, CheckMissingFile,
        CheckCopyFailure, CheckWorkingCopyEmptied, CheckWriteFailure, CheckHelpKey,
        CheckDroppedFiles}) {
    scenario(app, ctx);
    if (!ctx.log.Expect(::IsWindow(app.Main()), "the main dialog is still open")) return;
    // A scenario that failed half-way may leave a box open: close it so the
    // next one starts from the dialog alone.
    for (HWND popup : app.Popups()) ::PostMessageW(popup, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: zarvel-ui-driver Zarvel.exe WORK_FOLDER [--linger-ms N]\n", stderr);
    return 2;
  }
  DriverContext ctx;
  ctx.exePath = argv[1];
  ctx.workDir = argv[2];
  if (argc >= 5 && std::wstring(argv[3]) == L"--linger-ms") ctx.lingerMs = std::stoul(argv[4]);

  CZarvelSession app;
  ctx.log.Step("start");
  if (!ctx.log.Expect(app.Start(ctx.exePath), "Zarvel.exe starts and shows its main dialog")) {
    return 1;
  }
  RunScenarios(app, ctx);

  ctx.log.Step("close");
  DWORD exitCode = 1;
  ctx.log.Expect(app.CloseAndWait(&exitCode), "the close box ends the process");
  ctx.log.Expect(exitCode == 0, "exit code " + std::to_string(exitCode));

  CheckFileOnCommandLine(ctx);
  CheckRenamedCopy(ctx);

  std::printf("%d check(s) failed\n", ctx.log.Failures());
  return ctx.log.Failures() == 0 ? 0 : 1;
}
