#include "close_boxes.h"

#include <gtk/gtk.h>

namespace zarvel {

// wxWidgets runs its message boxes and file chooser as GTK dialogs of
// their own, which it does not list among its windows: GTK does.
void CloseOpenBoxes() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (!GTK_IS_DIALOG(item->data) || !gtk_window_get_modal(GTK_WINDOW(item->data))) continue;
    gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_DELETE_EVENT);
  }
  g_list_free(windows);
}

}  // namespace zarvel
