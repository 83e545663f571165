#pragma once

#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "gtk_test_support.h"
#include "test_support.h"
#include "zarvel_wx_dlg.h"

namespace zarvel::test {

// The application title the fixture gives the dialog.
inline const wxString kTestAppTitle = "Zarvel";

// A main dialog on screen, initialised as at start-up, with a recorder
// standing in for the user at modal dialogs.
class MainDialogTest : public testing::Test {
 protected:
  MainDialogTest();
  ~MainDialogTest() override;

  wxTextCtrl& Field(int id) const;
  wxCheckBox& Box(int id) const;
  std::string FieldText(int id) const { return Field(id).GetValue().utf8_string(); }
  // A click on the push button `id`, as the button reports it.
  void Click(int id);
  // A copy of tests/data/part.nc in the test's folder, under `name`.
  std::string CopyOfSample(const std::string& name) const;
  // Chooses `path` with the browse button.
  void Browse(const std::string& path);

  TempDir m_dir;
  CModalRecorder m_modal;
  CZarvelWxDlg* m_pDlg;
};

}  // namespace zarvel::test
