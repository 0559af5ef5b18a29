/*
 * Follows a window that opened empty until its fate is known, by a small record attached to its
 * view. The first committed web address names the window and removes the record. If the navigation
 * turns into a download instead, two events are awaited, the failed load and the end of the
 * download, and the window is then closed from the main loop. The presence of the record is what
 * tells the handlers that the window still counts as empty.
 */
#include "shell/gtk/window/blank_window.hpp"

#include <functional>
#include <string_view>

#include "shell/gtk/window/gtk_window.hpp"

namespace zev::shell::gtk {

namespace {

constexpr char kWatchKey[] = "zev-blank-window";

struct BlankWatch {
    std::function<void(std::string_view)> named;
    std::function<void()> close;
    bool navigation_downloaded = false;  // the window's own navigation turned into a download
    bool download_ended = false;
};

BlankWatch* watch_of(WebKitWebView* view) {
    return static_cast<BlankWatch*>(g_object_get_data(G_OBJECT(view), kWatchKey));
}

// Closes the window once its navigation was a download and a download of it has ended, in
// either order.
void close_when_done(BlankWatch& watch) {
    // The two events come in no fixed order: a small file may end before the load is reported as
    // interrupted. Whichever comes second finds both flags set.
    if (!watch.navigation_downloaded || !watch.download_ended) return;
    // A copy of the callback goes to the main loop, because closing may destroy the view, and the
    // record with it, while a signal of the view is still running.
    auto close = std::make_unique<std::function<void()>>(watch.close);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer task) -> gboolean {
            (*static_cast<std::function<void()>*>(task))();
            return G_SOURCE_REMOVE;
        },
        close.release(), [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
}

void on_download_ended(WebKitDownload* download, gpointer view) {
    // WebKit emits "finished" after "failed" as well; disconnecting both handlers here makes one
    // download count once.
    g_signal_handlers_disconnect_by_data(download, view);
    if (BlankWatch* watch = watch_of(WEBKIT_WEB_VIEW(view))) {
        watch->download_ended = true;
        close_when_done(*watch);
    }
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, char*, GError* error, gpointer) {
    BlankWatch* watch = watch_of(view);
    // This error is how the engine reports a navigation that became a download. Other failures
    // leave the window open and empty.
    if (watch && g_error_matches(error, WEBKIT_POLICY_ERROR,
                                 WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        watch->navigation_downloaded = true;
        close_when_done(*watch);
    }
    // Not handled, so the engine's usual treatment of the failure goes on.
    return FALSE;
}

void on_download_failed(WebKitDownload* download, GError*, gpointer view) {
    on_download_ended(download, view);
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer view) {
    // The session can serve several views, so downloads of other views are passed over, as are
    // those that start once this view has a page.
    if (webkit_download_get_web_view(download) != view || !watch_of(WEBKIT_WEB_VIEW(view))) return;
    g_signal_connect_object(download, "finished", G_CALLBACK(on_download_ended), view,
                            GConnectFlags{});
    g_signal_connect_object(download, "failed", G_CALLBACK(on_download_failed), view,
                            GConnectFlags{});
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    const char* uri = webkit_web_view_get_uri(view);
    // The prefix covers https too. An "about:blank" commit passes by without ending the watch.
    if (event != WEBKIT_LOAD_COMMITTED || !uri || !g_str_has_prefix(uri, "http")) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed),
                                         nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_failed), nullptr);
    BlankWatch* watch = watch_of(view);
    if (!watch) return;
    // Moved out first, as clearing the data on the next line deletes the record at once.
    auto named = std::move(watch->named);
    g_object_set_data(G_OBJECT(view), kWatchKey, nullptr);  // a page now: no longer empty
    named(uri);
}

}  // namespace

void watch_blank_window(WebKitWebView* view, std::weak_ptr<GtkShellWindow> window) {
    // The callbacks hold the window weakly: they do not keep it alive, and do nothing once it is
    // gone.
    auto named = [window](std::string_view uri) {
        if (auto held = window.lock()) held->take_label_of(uri);
    };
    auto close = [window] {
        if (auto held = window.lock()) held->close();
    };
    // The record must be attached before the signals are connected, as the handlers look it up on
    // the view.
    g_object_set_data_full(G_OBJECT(view), kWatchKey,
                           new BlankWatch{std::move(named), std::move(close)},
                           [](gpointer watch) { delete static_cast<BlankWatch*>(watch); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    if (WebKitNetworkSession* session = webkit_web_view_get_network_session(view))
        g_signal_connect_object(session, "download-started", G_CALLBACK(on_download_started), view,
                                GConnectFlags{});
}

}  // namespace zev::shell::gtk
