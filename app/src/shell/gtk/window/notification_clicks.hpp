// A page's desktop notifications are shown by the engine itself; a click on one brings the
// window of that page to the front, as the click on a browser's notification does.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

void present_window_on_notification_click(GtkWindow* window, WebKitWebView* view);

}  // namespace zev::shell::gtk
