#include "shell/gtk/window/close_guard.hpp"

#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/leave_guard.hpp"

namespace zev::shell::gtk {

namespace {

gboolean on_close_request(GtkWindow* window, gpointer view) {
    // The window closes once the page agrees, or once it has been ended for not answering.
    leave_page(WEBKIT_WEB_VIEW(view),
               [held = GObjectPtr<GtkWindow>::retain(window)] { gtk_window_destroy(held.get()); });
    return TRUE;
}

}  // namespace

void ask_page_before_closing(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect_object(window, "close-request", G_CALLBACK(on_close_request), view,
                            GConnectFlags{});
}

}  // namespace zev::shell::gtk
