/*
 * Keeps one record per window of whether the page or the operator started its full screen. The
 * view's enter and leave signals set and clear the flag, the end of the window's full screen
 * clears it too, and the queries read it together with GTK's live state. Leaving asks the page to
 * end its own full screen before the window is restored.
 */
#include "shell/gtk/window/full_screen.hpp"

#include "shell/gtk/boxes/full_screen_notice.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStateKey = "zev-full-screen";

// Kept by the window.
struct FullScreenState {
    // Neither pointer holds a reference: the view and the overlay must still exist whenever a
    // handler or leave_full_screen uses them.
    WebKitWebView* view;
    GtkOverlay* overlay;
    bool has_menubar;
    bool page_owns = false;
};

FullScreenState* state_of(GtkWindow* window) {
    return static_cast<FullScreenState*>(g_object_get_data(G_OBJECT(window), kStateKey));
}

void on_full_screen(GObject* object, GParamSpec*, gpointer data) {
    auto* state = static_cast<FullScreenState*>(data);
    const bool full = gtk_window_is_fullscreen(GTK_WINDOW(object));
    // A window made without a menu bar is skipped, otherwise leaving full screen would turn one
    // on.
    if (state->has_menubar)
        gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(object), !full);
    if (full)
        show_full_screen_notice(state->overlay);
    else
        state->page_owns = false;
}

gboolean on_page_enters(WebKitWebView* view, gpointer data) {
    auto* state = static_cast<FullScreenState*>(data);
    // In the operator's full screen already, the page's request changes nothing of the window.
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    // Read before the engine acts, so this is the state from before the request: after F11 the
    // window is already full screen, the flag stays false and the owner stays operator_key. A view
    // that is in no window counts as the page's.
    state->page_owns = !(GTK_IS_WINDOW(root) && gtk_window_is_fullscreen(GTK_WINDOW(root)));
    return FALSE;  // the engine puts the window in full screen
}

gboolean on_page_leaves(WebKitWebView*, gpointer data) {
    static_cast<FullScreenState*>(data)->page_owns = false;
    return FALSE;
}

}  // namespace

void watch_full_screen(GtkApplicationWindow* window, WebKitWebView* view, GtkOverlay* overlay,
                       bool has_menubar) {
    auto* state = new FullScreenState{view, overlay, has_menubar};
    // The window frees the record with its data. Call this once per window: a second call would
    // free the record that the first call's handlers still point to.
    g_object_set_data_full(G_OBJECT(window), kStateKey, state,
                           [](gpointer s) { delete static_cast<FullScreenState*>(s); });
    g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_full_screen), state);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_page_enters), state);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_page_leaves), state);
}

FullScreenOwner full_screen_owner(GtkWindow* window) {
    if (!gtk_window_is_fullscreen(window)) return FullScreenOwner::none;
    const FullScreenState* state = state_of(window);
    // A window that was never watched has no record, and its full screen counts as the operator's.
    return state && state->page_owns ? FullScreenOwner::page : FullScreenOwner::operator_key;
}

void toggle_full_screen(GtkWindow* window) {
    if (gtk_window_is_fullscreen(window))
        leave_full_screen(window);
    else
        gtk_window_fullscreen(window);
}

void leave_full_screen(GtkWindow* window) {
    // The page is asked only when it owns the full screen, and the window is restored whatever the
    // page answers.
    if (FullScreenState* state = state_of(window); state && state->page_owns)
        ask_page(state->view, kLeavePageFullScreen.name, "null", nullptr);
    gtk_window_unfullscreen(window);
}

}  // namespace zev::shell::gtk
