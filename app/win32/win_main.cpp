/*
 * Windows entry point, which hands the instance to the application framework.
 */
#include <windows.h>

#include "framework/win_app.h"

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, PWSTR /*pCmdLine*/,
                    int /*nCmdShow*/) {
  return zarvel::ui::RunTheApp(hInstance);
}
