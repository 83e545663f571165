// The message boxes as GTK shows them: the caption, the stop icon of the
// file-error box from the icon theme, and the OK button in the language of
// the locale.
#include <gtk/gtk.h>

#include <clocale>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include "gtk_test_support.h"
#include "stop_icon.h"
#include "zarvel_wx_view.h"

namespace zarvel::test {
namespace {

// What a message box showed.
struct SeenBox {
  bool found = false;
  std::string title;
  std::string iconName;  // "" without a visible icon
  bool iconInTheme = false;
  std::string okLabel;
};

GtkWidget* ShownMessageBox() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    auto* widget = static_cast<GtkWidget*>(w->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

SeenBox Read(GtkWidget* box) {
  SeenBox seen;
  seen.found = true;
  seen.title = gtk_window_get_title(GTK_WINDOW(box));
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(box));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (image && GTK_IS_IMAGE(image) && gtk_widget_get_visible(image) &&
      gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_ICON_NAME) {
    const gchar* name = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(image), &name, nullptr);
    seen.iconName = name ? name : "";
    seen.iconInTheme = gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name);
  }
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  if (ok && GTK_IS_BUTTON(ok)) seen.okLabel = gtk_button_get_label(GTK_BUTTON(ok));
  return seen;
}

// Runs `show`, which shows a message box, reads the box and answers it.
SeenBox ShowAndRead(const std::function<void()>& show) {
  SeenBox seen;
  wxTheApp->CallAfter([&seen] {
    GtkWidget* box = nullptr;
    if (!WaitFor([&box] { return (box = ShownMessageBox()) != nullptr; })) return;
    seen = Read(box);
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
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
  EXPECT_EQ(seen.iconName, kStopIconName);
  EXPECT_TRUE(seen.iconInTheme);
  EXPECT_NE(seen.okLabel.find(ExpectedOk()), std::string::npos) << seen.okLabel;
}

TEST_F(MessageBoxTest, MessagesShowNoIconAndTheOkButtonInTheLocalesLanguage) {
  const SeenBox seen = ShowAndRead([this] { m_view.ShowMessage("请选择文件!"); });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Zarvel");
  EXPECT_EQ(seen.iconName, "");
  EXPECT_NE(seen.okLabel.find(ExpectedOk()), std::string::npos) << seen.okLabel;
}

// The question before a convert that would remove risky lifts: captioned
// Zarvel, the warning icon, 是, 否 and 取消 with 是 the default, and each
// answer as the user gave it; closing the box is 取消.
TEST_F(MessageBoxTest, TheQuestionHasAWarningIconThreeChineseButtonsAndYesAsDefault) {
  const struct {
    int response;
    Answer answer;
  } cases[] = {{GTK_RESPONSE_YES, Answer::kYes},
               {GTK_RESPONSE_NO, Answer::kNo},
               {GTK_RESPONSE_CANCEL, Answer::kCancel},
               {GTK_RESPONSE_DELETE_EVENT, Answer::kCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    SeenBox seen;
    std::string labels[3];
    bool yesIsDefault = false;
    const int responses[3] = {GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_CANCEL};
    wxTheApp->CallAfter([&] {
      GtkWidget* box = nullptr;
      if (!WaitFor([&box] { return (box = ShownMessageBox()) != nullptr; })) return;
      seen = Read(box);
      for (int i = 0; i < 3; ++i) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), responses[i]);
        if (button && GTK_IS_BUTTON(button)) labels[i] = gtk_button_get_label(GTK_BUTTON(button));
      }
      GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
      yesIsDefault = yes && gtk_widget_has_default(yes);
      gtk_dialog_response(GTK_DIALOG(box), c.response);
    });
    const Answer answer = m_view.AskYesNoCancel("此文件有 1 处抬刀删除后有风险：");
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.title, "Zarvel");
    EXPECT_EQ(seen.iconName, kWarningIconName);
    EXPECT_TRUE(seen.iconInTheme);
    EXPECT_EQ(labels[0], "是");
    EXPECT_EQ(labels[1], "否");
    EXPECT_EQ(labels[2], "取消");
    EXPECT_TRUE(yesIsDefault);
  }
}

}  // namespace
}  // namespace zarvel::test
