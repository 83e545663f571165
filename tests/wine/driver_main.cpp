// zarvel-ui-driver: starts Zarvel.exe and uses it as a user would, through
// its windows, checking what it shows and what it leaves on disk.
//
//   zarvel-ui-driver Zarvel.exe WORK_FOLDER [--linger-ms N] [--texts-only]
//
// WORK_FOLDER holds the NC programs that scripts/test.d/50-wine.sh prepares.
// --texts-only opens the main dialog, a message box and the About box and
// checks that their texts are shown whole, nothing else: for the runs under
// other fonts and DPIs. Exit status 0 when every check passed.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver_context.h"
#include "win32_text.h"

using namespace zarvel::wine_test;

namespace {

using Scenario = void (*)(CZarvelSession&, DriverContext&);

const std::vector<Scenario> kAllScenarios = {CheckStartState,
                                             CheckEnterKeepsDialog,
                                             CheckConvertWithoutFile,
                                             CheckBrowseAnalyses,
                                             CheckCancelledBrowse,
                                             CheckToolpathWindow,
                                             CheckAboutBox,
                                             CheckFieldsReadOnly,
                                             CheckConvertIgnoresTypedFields,
                                             CheckConvertKeepingBoth,
                                             CheckNothingToConvert,
                                             CheckRiskyLiftQuestion,
                                             CheckEmptyFile,
                                             CheckMissingFile,
                                             CheckCopyFailure,
                                             CheckLongPath,
                                             CheckHeldProgram,
                                             CheckWorkingCopyEmptied,
                                             CheckWriteFailure,
                                             CheckHelpKey,
                                             CheckDroppedFiles};
// Each window with texts of its own once: the dialog, a message box, the
// About box.
const std::vector<Scenario> kTextScenarios = {CheckStartState, CheckConvertWithoutFile,
                                              CheckAboutBox};

void RunScenarios(CZarvelSession& app, DriverContext& ctx, const std::vector<Scenario>& scenarios) {
  for (Scenario scenario : scenarios) {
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
    std::fputs("usage: zarvel-ui-driver Zarvel.exe WORK_FOLDER [--linger-ms N] [--texts-only]\n",
               stderr);
    return 2;
  }
  DriverContext ctx;
  ctx.exePath = argv[1];
  ctx.workDir = argv[2];
  bool textsOnly = false;
  for (int i = 3; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--linger-ms" && i + 1 < argc) ctx.lingerMs = std::stoul(argv[++i]);
    if (option == L"--texts-only") textsOnly = true;
  }

  CZarvelSession app;
  ctx.log.Step("start");
  if (!ctx.log.Expect(app.Start(ctx.exePath), "Zarvel.exe starts and shows its main dialog")) {
    return 1;
  }
  RunScenarios(app, ctx, textsOnly ? kTextScenarios : kAllScenarios);

  ctx.log.Step("close");
  DWORD exitCode = 1;
  ctx.log.Expect(app.CloseAndWait(&exitCode), "the close box ends the process");
  ctx.log.Expect(exitCode == 0, "exit code " + std::to_string(exitCode));

  if (!textsOnly) {
    CheckFileOnCommandLine(ctx);
    CheckRenamedCopy(ctx);
  }

  std::printf("%d check(s) failed\n", ctx.log.Failures());
  return ctx.log.Failures() == 0 ? 0 : 1;
}
