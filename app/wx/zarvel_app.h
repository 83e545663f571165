#pragma once

#include <wx/app.h>

namespace zarvel {

// The application: it runs the main dialog modally and ends with it.
class CZarvelApp : public wxApp {
 public:
  bool OnInit() override;
  // The dialog runs here rather than in OnInit, so that closing it ends the
  // program with exit status 0.
  int OnRun() override;
};

}  // namespace zarvel
