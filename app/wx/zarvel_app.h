#pragma once

#include <wx/app.h>

#include "zarvel_wx_dlg.h"

namespace zarvel {

// The application: it runs the main dialog modally and ends with it.
class CZarvelApp : public wxApp {
 public:
  bool OnInit() override;
  // The dialog runs here rather than in OnInit, so that closing it ends the
  // program with exit status 0.
  int OnRun() override;

 private:
  // SIGINT, SIGTERM and SIGHUP end the program as closing the dialog does.
  // wxWidgets calls this from its event loop once the signal has come
  // (through a pipe that the signal handler itself writes), never from the
  // handler.
  static void OnStopSignal(int signal);

  CZarvelWxDlg* m_pDlg = nullptr;
  int m_nStopSignal = 0;  // the signal that stopped the program, if one did
};

}  // namespace zarvel
