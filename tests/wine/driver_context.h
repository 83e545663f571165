#pragma once

// What every scenario of the UI driver shares: the program under test, the
// folder of prepared NC programs, and the log.

#include <windows.h>

#include <string>

#include "check_log.h"
#include "zarvel_session.h"

namespace zarvel::wine_test {

struct DriverContext {
  std::wstring exePath;
  std::wstring workDir;  // the prepared programs, see the test script
  DWORD lingerMs = 0;    // pauses for screenshots, see PauseForScreenshot
  CCheckLog log;

  std::wstring In(const wchar_t* name) const { return workDir + L"\\" + name; }
  // The executable's file name without ".exe": the caption of its messages.
  std::wstring AppTitle() const;
};

// The scenarios, in the order the driver runs them on one session.
void CheckStartState(CZarvelSession& app, DriverContext& ctx);
void CheckEnterKeepsDialog(CZarvelSession& app, DriverContext& ctx);
void CheckConvertWithoutFile(CZarvelSession& app, DriverContext& ctx);
void CheckBrowseAnalyses(CZarvelSession& app, DriverContext& ctx);
void CheckCancelledBrowse(CZarvelSession& app, DriverContext& ctx);
void CheckAboutBox(CZarvelSession& app, DriverContext& ctx);
void CheckToolpathWindow(CZarvelSession& app, DriverContext& ctx);
void CheckFieldsReadOnly(CZarvelSession& app, DriverContext& ctx);
void CheckConvertIgnoresTypedFields(CZarvelSession& app, DriverContext& ctx);
void CheckConvertKeepingBoth(CZarvelSession& app, DriverContext& ctx);
void CheckNothingToConvert(CZarvelSession& app, DriverContext& ctx);
void CheckRiskyLiftQuestion(CZarvelSession& app, DriverContext& ctx);
void CheckEmptyFile(CZarvelSession& app, DriverContext& ctx);
void CheckMissingFile(CZarvelSession& app, DriverContext& ctx);
void CheckCopyFailure(CZarvelSession& app, DriverContext& ctx);
void CheckLongPath(CZarvelSession& app, DriverContext& ctx);
void CheckHeldProgram(CZarvelSession& app, DriverContext& ctx);
void CheckWorkingCopyEmptied(CZarvelSession& app, DriverContext& ctx);
void CheckWriteFailure(CZarvelSession& app, DriverContext& ctx);
void CheckHelpKey(CZarvelSession& app, DriverContext& ctx);
// Files dropped on the dialog: one, then two (only the first is taken).
void CheckDroppedFiles(CZarvelSession& app, DriverContext& ctx);
// Starts the program on its own with a file on its command line.
void CheckFileOnCommandLine(DriverContext& ctx);
// Starts a renamed copy of the program on its own.
void CheckRenamedCopy(DriverContext& ctx);

}  // namespace zarvel::wine_test
