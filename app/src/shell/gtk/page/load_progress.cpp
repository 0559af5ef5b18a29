/*
 * Ties a progress bar to the load signals of a web view. A load start arms a one-shot timer, and
 * the bar appears only if that timer fires before the load finishes; the finish disarms it and
 * hides the bar. The estimate is written to the bar even while it is hidden, so it appears at the
 * current value. A key handler on the window stops a running load.
 */
#include "shell/gtk/page/load_progress.hpp"

namespace zev::shell::gtk {

namespace {

// Loads quicker than this never show the bar.
constexpr guint kShowAfterMs = 400;

struct Progress {
    GtkWidget* bar;  // owned by the overlay
    guint show_timer = 0;

    ~Progress() { stop_timer(); }
    void stop_timer() {
        if (show_timer) g_source_remove(show_timer);
        show_timer = 0;
    }
};

gboolean on_show_time(gpointer data) {
    auto& progress = *static_cast<Progress*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; otherwise
    // stop_timer() would later remove a source that no longer exists.
    progress.show_timer = 0;
    gtk_widget_set_visible(progress.bar, TRUE);
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& progress = *static_cast<Progress*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        // A second start within the delay begins the wait again: starts at 0 and 300 ms show the
        // bar at 700 ms, not 400.
        progress.stop_timer();
        // The engine's estimate starts above 0 (and may have been reported before this event).
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress.bar),
                                      webkit_web_view_get_estimated_load_progress(view));
        progress.show_timer = g_timeout_add(kShowAfterMs, on_show_time, &progress);
    } else if (event == WEBKIT_LOAD_FINISHED) {
        progress.stop_timer();
        gtk_widget_set_visible(progress.bar, FALSE);
    }
}

void on_progress(WebKitWebView* view, GParamSpec*, gpointer data) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(static_cast<Progress*>(data)->bar),
                                  webkit_web_view_get_estimated_load_progress(view));
}

gboolean on_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType modifiers,
                gpointer view) {
    auto* web_view = WEBKIT_WEB_VIEW(view);
    // Caps Lock and Num Lock are outside this mask, so Esc still counts as plain with them on;
    // Shift+Esc does not.
    const bool plain = !(modifiers & gtk_accelerator_get_default_mod_mask());
    if (keyval != GDK_KEY_Escape || !plain || !webkit_web_view_is_loading(web_view)) return FALSE;
    webkit_web_view_stop_loading(web_view);
    return TRUE;
}

}  // namespace

void show_load_progress(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view) {
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_add_css_class(bar, "osd");  // the theme's thin bar over content
    gtk_widget_set_valign(bar, GTK_ALIGN_START);
    gtk_widget_set_can_target(bar, FALSE);
    gtk_widget_set_visible(bar, FALSE);
    gtk_overlay_add_overlay(overlay, bar);

    auto* progress = new Progress{bar};
    // The view owns the state, and its destructor stops a pending timer that would otherwise fire
    // on freed memory.
    g_object_set_data_full(G_OBJECT(view), "zev-load-progress", progress,
                           [](gpointer data) { delete static_cast<Progress*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), progress);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(on_progress), progress);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
    g_signal_connect_object(keys, "key-pressed", G_CALLBACK(on_key), view, GConnectFlags{});
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace zev::shell::gtk
