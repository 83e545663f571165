#include "stop_icon.h"

#include <gtk/gtk.h>

namespace zarvel {
namespace {

// Runs as any widget is shown: an error or warning box gets its icon before
// it is on screen.
gboolean OnWidgetShown(GSignalInvocationHint* /*hint*/, guint count, const GValue* params,
                       gpointer /*data*/) {
  if (count < 1) return TRUE;
  auto* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_MESSAGE_DIALOG(object)) return TRUE;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  g_object_get(object, "message-type", &type, nullptr);
  if (type != GTK_MESSAGE_ERROR && type != GTK_MESSAGE_WARNING) return TRUE;
  const char* name = type == GTK_MESSAGE_ERROR ? kStopIconName : kWarningIconName;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  auto* box = GTK_MESSAGE_DIALOG(object);
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_widget_show(image);
  gtk_message_dialog_set_image(box, image);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return TRUE;  // stay installed
}

}  // namespace

void ShowBoxIcons() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const guint shown = g_signal_lookup("show", GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(shown, 0, OnWidgetShown, nullptr, nullptr);
}

}  // namespace zarvel
