// The message boxes as GTK shows them: the caption, the stop icon of the
// file-error box from the icon theme, and the OK button in the language of
// the locale.
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>

#include "gtk_test_support.h"
#include "zarvel_wx_view.h"

namespace zarvel::test {
namespace {

// The icon theme's stop and warning icons, which wxWidgets' art provider
// gives for wxART_ERROR and wxART_WARNING.
constexpr char kStopIconName[] = "dialog-error";
constexpr char kWarningIconName[] = "dialog-warning";
// A picture is one of two icons when its distance from that one is at most
// this part of its distance from the other.
constexpr double kClearlyNearer = 0.75;

// What a message box showed.
struct SeenBox {
  bool found = false;
  std::string title;
  bool hasIcon = false;   // a picture is on screen beside the text
  std::string themeIcon;  // the theme icon it shows, if one: "dialog-error", ...
  std::string okLabel;
};

// The message box shown now: a modal window of the program that is one of
// wxWidgets' own message boxes.
wxGenericMessageDialog* ShownMessageBox() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
    if (box && box->IsModal() && gtk_widget_get_mapped(box->GetHandle())) return box;
  }
  return nullptr;
}

// How far `shown` is from the icon theme's icon `name` at its size and
// scale: the mean difference of its channels, 0 to 255.
double DistanceFromThemeIcon(const wxBitmap& shown, const char* name) {
  // Compared at its size on screen, where a pixel may be two.
  const int size = shown.GetLogicalWidth();
  const wxImage image = shown.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH);
  GdkPixbuf* icon = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, size,
                                             GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
  if (!icon) return 255;
  double distance = 255;
  if (gdk_pixbuf_get_width(icon) == image.GetWidth() &&
      gdk_pixbuf_get_height(icon) == image.GetHeight() && gdk_pixbuf_get_has_alpha(icon) &&
      image.HasAlpha()) {
    const int stride = gdk_pixbuf_get_rowstride(icon);
    const guchar* pixels = gdk_pixbuf_get_pixels(icon);
    long sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
      for (int x = 0; x < image.GetWidth(); ++x) {
        const guchar* p = pixels + y * stride + 4 * x;
        sum += std::abs(image.GetRed(x, y) - p[0]) + std::abs(image.GetGreen(x, y) - p[1]) +
               std::abs(image.GetBlue(x, y) - p[2]) + std::abs(image.GetAlpha(x, y) - p[3]);
      }
    }
    distance = static_cast<double>(sum) / (4.0 * image.GetWidth() * image.GetHeight());
  }
  g_object_unref(icon);
  return distance;
}

wxButton* ButtonOf(wxWindow& box, int id) {
  return wxDynamicCast(box.FindWindow(id), wxButton);
}

// The text GTK shows on a button: a stock button's is GTK's own.
std::string ShownLabel(wxButton& button) {
  GtkButton* widget = GTK_BUTTON(button.GetHandle());
  const gchar* label = gtk_button_get_label(widget);
  if (!label) return "";
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStockItem stock;
  if (gtk_button_get_use_stock(widget) && gtk_stock_lookup(label, &stock)) return stock.label;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return label;
}

SeenBox Read(wxGenericMessageDialog& box) {
  SeenBox seen;
  seen.found = true;
  seen.title = gtk_window_get_title(GTK_WINDOW(box.GetHandle()));
  for (wxWindow* child : box.GetChildren()) {
    auto* picture = wxDynamicCast(child, wxStaticBitmap);
    if (!picture || !picture->IsShown() || !picture->GetBitmap().IsOk()) continue;
    seen.hasIcon = true;
    // Which of the two theme icons it is: the one it is clearly nearer to
    // (drawn at another scale, the theme's pixels differ somewhat).
    const double stop = DistanceFromThemeIcon(picture->GetBitmap(), kStopIconName);
    const double warning = DistanceFromThemeIcon(picture->GetBitmap(), kWarningIconName);
    if (stop < kClearlyNearer * warning) seen.themeIcon = kStopIconName;
    if (warning < kClearlyNearer * stop) seen.themeIcon = kWarningIconName;
  }
  if (wxButton* ok = ButtonOf(box, wxID_OK)) seen.okLabel = ShownLabel(*ok);
  return seen;
}

// A click on the button `id` of the box, as GTK delivers it.
void Press(wxWindow& box, int id) {
  if (wxButton* button = ButtonOf(box, id)) gtk_button_clicked(GTK_BUTTON(button->GetHandle()));
}

// Runs `show`, which shows a message box, reads the box and answers it.
SeenBox ShowAndRead(const std::function<void()>& show) {
  SeenBox seen;
  wxTheApp->CallAfter([&seen] {
    wxGenericMessageDialog* box = nullptr;
    if (!WaitFor([&box] { return (box = ShownMessageBox()) != nullptr; })) return;
    seen = Read(*box);
    Press(*box, wxID_OK);
  });
  show();
  return seen;
}

// "确定" under a Chinese locale, "OK" otherwise.
std::string ExpectedOk() {
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  return messages && std::strncmp(messages, "zh_CN", 5) == 0 ? "确定" : "OK";
}

class MessageBoxTest : public testing::Test {
 protected:
  MessageBoxTest() : m_owner(nullptr, wxID_ANY, "owner"), m_view(m_owner, "Zarvel") {
    m_owner.Show();
  }

  wxDialog m_owner;
  CZarvelWxView m_view;
};

TEST_F(MessageBoxTest, FileErrorBoxShowsTheStopIconFromTheIconTheme) {
  const SeenBox seen = ShowAndRead([this] {
    FileError error;
    FailWith(&error, "/jobs/零件.nc", FileError::Code::kSystem, EACCES);
    m_view.ReportFileException(error);
  });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Zarvel");
  EXPECT_TRUE(seen.hasIcon);
  EXPECT_EQ(seen.themeIcon, kStopIconName);
  EXPECT_NE(seen.okLabel.find(ExpectedOk()), std::string::npos) << seen.okLabel;
}

TEST_F(MessageBoxTest, MessagesShowNoIconAndTheOkButtonInTheLocalesLanguage) {
  const SeenBox seen = ShowAndRead([this] { m_view.ShowMessage("请选择文件!"); });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Zarvel");
  EXPECT_FALSE(seen.hasIcon);
  EXPECT_NE(seen.okLabel.find(ExpectedOk()), std::string::npos) << seen.okLabel;
}

// The question before a convert that would remove risky lifts: captioned
// Zarvel, the warning icon, 保留有风险的, 全部删除 and 取消 with the safe one
// (保留有风险的) the default, and each answer as the user gave it; closing
// the box is 取消.
TEST_F(MessageBoxTest, TheQuestionHasAWarningIconButtonsThatSayWhatTheyDoAndTheSafeOneAsDefault) {
  // The button pressed, or wxID_NONE for the window's close box.
  const struct {
    int press;
    Answer answer;
  } cases[] = {{wxID_YES, Answer::kKeepRisky},
               {wxID_NO, Answer::kRemoveAll},
               {wxID_CANCEL, Answer::kCancel},
               {wxID_NONE, Answer::kCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    SeenBox seen;
    std::string labels[3];
    bool yesIsDefault = false;
    const int buttons[3] = {wxID_YES, wxID_NO, wxID_CANCEL};
    wxTheApp->CallAfter([&] {
      wxGenericMessageDialog* box = nullptr;
      if (!WaitFor([&box] { return (box = ShownMessageBox()) != nullptr; })) return;
      seen = Read(*box);
      for (int i = 0; i < 3; ++i) {
        if (wxButton* button = ButtonOf(*box, buttons[i])) {
          labels[i] = ShownLabel(*button);
        }
      }
      wxButton* yes = ButtonOf(*box, wxID_YES);
      yesIsDefault = yes && gtk_widget_has_default(yes->GetHandle());
      if (c.press == wxID_NONE) {
        gtk_window_close(GTK_WINDOW(box->GetHandle()));
      } else {
        Press(*box, c.press);
      }
    });
    const Answer answer = m_view.AskAboutRiskyLifts("此文件有 1 处抬刀删除后有风险：");
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.title, "Zarvel");
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(seen.themeIcon, kWarningIconName);
    EXPECT_EQ(labels[0], "保留有风险的");
    EXPECT_EQ(labels[1], "全部删除");
    EXPECT_EQ(labels[2], "取消");
    EXPECT_TRUE(yesIsDefault);
  }
}

}  // namespace
}  // namespace zarvel::test
