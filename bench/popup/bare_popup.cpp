// The floor for the pop-up figures: one GtkWindow with one WebKitWebView on the address given,
// whose window openings get a related view in a window of their own, one window per address
// path, reused by loading the new address into it, as the app routes them. It draws with the
// app's choice of renderers, allocation policy and scrollbars, so that it stays the floor.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <string>

#include "shell/gtk/engine/render_policy.hpp"

namespace {

// The window takes the page's title, as the app's windows do (the benchmark finds the opener by
// it).
void on_title(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

struct Popup {
    GtkWindow* window;
    WebKitWebView* view;
};

std::map<std::string, Popup> popups;

std::string path_of(const char* uri) {
    g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    return parsed ? g_uri_get_path(parsed) : "";
}

void on_close(WebKitWebView*, gpointer window) {
    gtk_window_destroy(GTK_WINDOW(window));
}

void on_destroy(GtkWidget* window, gpointer) {
    std::erase_if(
        popups, [window](const auto& entry) { return GTK_WIDGET(entry.second.window) == window; });
}

GtkWidget* on_create(WebKitWebView* requester, WebKitNavigationAction* action, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string path = path_of(uri);
    if (auto found = popups.find(path); found != popups.end()) {
        webkit_web_view_load_uri(found->second.view, uri);
        gtk_window_present(found->second.window);
        return nullptr;
    }
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", requester, "settings",
                                     webkit_web_view_get_settings(requester), nullptr));
    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1600, 950);
    gtk_window_set_child(window, GTK_WIDGET(view));
    g_signal_connect(view, "close", G_CALLBACK(on_close), window);
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
    popups[path] = {window, view};
    gtk_window_present(window);
    return GTK_WIDGET(view);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        g_printerr("usage: zev_bare_popup URL\n");
        return 2;
    }
    const bool gpu = zev::shell::gtk::apply_render_policy();
    if (!gpu) zev::shell::gtk::apply_allocation_policy();
    gtk_init();
    // Classic scrollbars without a GPU, as the app has them.
    if (!gpu) g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    g_autoptr(WebKitNetworkSession) session = webkit_network_session_new_ephemeral();
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 950);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                              "settings", settings, nullptr));
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
    gtk_window_set_child(GTK_WINDOW(window), view);

    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    return 0;
}
