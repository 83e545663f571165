// Starts wxWidgets (which needs an X display) around the test run.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "cjk_font.h"
#include "gtk_test_support.h"
#include "system_language.h"

namespace {

class CTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  zarvel::PreferCjkFont();  // as the program does
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "zarvel_gtk_tests: wxWidgets cannot start (is DISPLAY set?)\n");
    return 2;
  }
  zarvel::test::RecordGtkCriticals();
  zarvel::UseSystemLanguage();  // as the program does
  wxTheApp->CallOnInit();
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  // GTK reports controls too small for their contents as criticals.
  for (const std::string& critical : zarvel::test::GtkCriticals()) {
    std::fprintf(stderr, "zarvel_gtk_tests: GTK logged a critical: %s\n", critical.c_str());
    result = 1;
  }
  return result;
}
