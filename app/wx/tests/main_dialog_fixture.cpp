/*
 * Puts a real main dialog on screen for each test, works it through its controls by ID, and takes
 * it down again afterwards.
 */
#include "main_dialog_fixture.h"

#include "resource.h"

namespace zarvel::test {

MainDialogTest::MainDialogTest() : m_pDlg(new CZarvelWxDlg(nullptr, kTestAppTitle)) {
  m_pDlg->Show();
  m_pDlg->InitDialog();
  Settle();
}

MainDialogTest::~MainDialogTest() {
  // wxWidgets deletes a destroyed top-level window later, from its event loop, hence the Settle
  // after it.
  m_pDlg->Destroy();
  Settle();
}

wxTextCtrl& MainDialogTest::Field(int id) const {
  return *wxStaticCast(m_pDlg->FindWindow(id), wxTextCtrl);
}

wxCheckBox& MainDialogTest::Box(int id) const {
  return *wxStaticCast(m_pDlg->FindWindow(id), wxCheckBox);
}

void MainDialogTest::Click(int id) {
  wxWindow* button = m_pDlg->FindWindow(id);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

std::string MainDialogTest::CopyOfSample(const std::string& name) const {
  std::string path = m_dir / name;
  WriteFile(path, ReadFile(SourcePath("tests/data/part.nc")));
  return path;
}

void MainDialogTest::Browse(const std::string& path) {
  // Queued before the click, since ProcessEvent runs the handler before it returns.
  m_modal.fileChoices.push_back(path);
  Click(IDC_BROWSE);
}

}  // namespace zarvel::test
