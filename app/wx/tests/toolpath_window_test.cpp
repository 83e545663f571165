// 查看刀路 in the Linux dialog: the context menu (its system menu) holds it
// beside the About item, and it opens the browsed program's picture in a
// window of its own, drawn with wxWidgets; showing it again reuses it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <cstdlib>

#include "main_dialog_fixture.h"
#include "resource.h"
#include "toolpath_window.h"
#include "zarvel_texts.h"

namespace zarvel::test {
namespace {

class ToolpathWindowTest : public MainDialogTest {
 protected:
  std::vector<CToolpathWindow*> Windows() const {
    std::vector<CToolpathWindow*> found;
    for (wxWindow* child : m_pDlg->GetChildren()) {
      if (auto* window = dynamic_cast<CToolpathWindow*>(child)) found.push_back(window);
    }
    return found;
  }
  void ViewToolpath() {
    wxCommandEvent command(wxEVT_MENU, IDM_TOOLPATH);
    m_pDlg->GetEventHandler()->ProcessEvent(command);
  }
};

TEST_F(ToolpathWindowTest, OpensThePictureOfTheBrowsedProgramInAWindowOfItsOwn) {
  const std::string path = CopyOfSample("part.nc");
  Browse(path);
  const std::size_t shownBefore = m_modal.shown.size();
  ViewToolpath();
  ASSERT_EQ(Windows().size(), 1u);
  CToolpathWindow* window = Windows()[0];
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetTitle().utf8_string(), std::string(texts::kPictureCaption) + " - " + path);
  EXPECT_EQ(m_modal.shown.size(), shownBefore);  // no message
  // What it draws, as it draws its window: ink on white, the lifts in green.
  wxBitmap bitmap(800, 410);
  {
    wxMemoryDC memory(bitmap);
    DrawToolpathOn(memory, bitmap.GetSize(), window->Picture());
  }
  const wxImage image = bitmap.ConvertToImage();
  std::size_t white = 0, ink = 0, green = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      if (r > 250 && g > 250 && b > 250) {
        ++white;
      } else if (g > r + 60 && g > b + 30) {
        ++green;
      } else {
        ++ink;
      }
    }
  }
  EXPECT_GT(white, ink);
  EXPECT_GT(ink, 500u);
  EXPECT_GT(green, 20u);
  if (const char* save = std::getenv("ZARVEL_TOOLPATH_SCREENSHOT")) {
    image.SaveFile(wxString::FromUTF8(save), wxBITMAP_TYPE_PNG);
  }
  // Again: the same window.
  ViewToolpath();
  EXPECT_EQ(Windows().size(), 1u);
  // The dialog is as the browse left it.
  EXPECT_EQ(FieldText(IDC_LIFT_COUNT), "2");
}

TEST_F(ToolpathWindowTest, WithoutABrowseItAsksForAFile) {
  ViewToolpath();
  EXPECT_TRUE(Windows().empty());
  ASSERT_FALSE(m_modal.shown.empty());
}

}  // namespace
}  // namespace zarvel::test
