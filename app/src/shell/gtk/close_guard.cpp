#include "shell/gtk/close_guard.hpp"

namespace zev::shell::gtk {

namespace {

gboolean on_close_request(GtkWindow*, gpointer view) {
    auto* web_view = WEBKIT_WEB_VIEW(view);
    // A page that no longer answers cannot agree: the window closes at once.
    if (!webkit_web_view_get_is_web_process_responsive(web_view)) return FALSE;
    webkit_web_view_try_close(web_view);
    return TRUE;
}

}  // namespace

void ask_page_before_closing(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect_object(window, "close-request", G_CALLBACK(on_close_request), view,
                            GConnectFlags{});
}

}  // namespace zev::shell::gtk
