#include "shell/gtk/window/notification_clicks.hpp"

#include "shell/gtk/app/desktop_notifications.hpp"
#include "shell/gtk/window/window_activation.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace zev::shell::gtk {

namespace {

// The click happened on the desktop, not in this app, so the app has no time of a user event
// of its own to give; on X11 the server's present time lets the focus move (on Wayland the
// activation token does).
guint32 click_time(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface && GDK_IS_X11_SURFACE(surface)) return gdk_x11_get_server_time(surface);
#endif
    (void)window;
    return GDK_CURRENT_TIME;
}

void on_clicked(GtkWindow* window, WebKitNotification*) {
    present_window(window, click_time(window));
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification,
                              gpointer window) {
    // Tied to the window: a click after it has closed does nothing.
    g_signal_connect_object(notification, "clicked", G_CALLBACK(on_clicked), window,
                            G_CONNECT_SWAPPED);
    return show_on_desktop(view, notification);  // else the engine shows it
}

}  // namespace

void present_window_on_notification_click(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect_object(view, "show-notification", G_CALLBACK(on_show_notification), window,
                            GConnectFlags{});
}

}  // namespace zev::shell::gtk
