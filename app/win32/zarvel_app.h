#pragma once

#include "framework/win_app.h"

namespace zarvel::ui {

// The application: it runs the main dialog and ends with it.
class CZarvelApp : public CWinApp {
 public:
  CZarvelApp();
  bool InitInstance() override;
};

}  // namespace zarvel::ui
