/*
 * Moves the keyboard focus around the page and the widgets laid over it, and gives it back to the
 * page when it rests on a widget without size inside the view. focus_next_part acts at once, on a
 * list of parts built afresh for each call, so boxes added or removed need no bookkeeping. The
 * other half is driven by the window's focus notification and looks again after a delay.
 */
#include "shell/gtk/window/focus_cycle.hpp"

#include <vector>

namespace zev::shell::gtk {

namespace {

bool has_size(GtkWidget* widget) {
    return gtk_widget_get_width(widget) > 0 && gtk_widget_get_height(widget) > 0;
}

constexpr guint kSettleMs = 100;

// A widget of the engine's own that has just taken the focus (a script dialog's button) gets
// its size with the next layout: the focus is looked at once that has happened.
void on_focus_widget(GObject* window, GParamSpec*, gpointer data) {
    auto* view = static_cast<GtkWidget*>(data);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
    if (!focus || focus == view || !gtk_widget_is_ancestor(focus, view)) return;
    // The view may be destroyed during the delay, so the timer holds it weakly. The GWeakRef
    // itself lives on the heap until the destroy callback below frees it.
    GWeakRef* weak = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak, view);
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kSettleMs,
        [](gpointer data) -> gboolean {
            auto* view = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
            if (!view) return G_SOURCE_REMOVE;
            GtkRoot* root = gtk_widget_get_root(view);
            GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
            // The focus is read again, since it may have moved on during the delay.
            if (focus && focus != view && gtk_widget_is_ancestor(focus, view) && !has_size(focus))
                gtk_widget_grab_focus(view);
            g_object_unref(view);
            return G_SOURCE_REMOVE;
        },
        weak,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        });
}

// The page first, then each box over it, in the order they were added.
std::vector<GtkWidget*> parts(WebKitWebView* view) {
    std::vector<GtkWidget*> found{GTK_WIDGET(view)};
    GtkWidget* overlay = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!overlay || !GTK_IS_OVERLAY(overlay)) return found;
    for (GtkWidget* child = gtk_widget_get_first_child(overlay); child;
         child = gtk_widget_get_next_sibling(child))
        if (child != GTK_WIDGET(view)) found.push_back(child);
    return found;
}

}  // namespace

void keep_focus_on_visible_parts(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect_object(window, "notify::focus-widget", G_CALLBACK(on_focus_widget), view,
                            G_CONNECT_DEFAULT);
}

void focus_next_part(WebKitWebView* view) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    if (!root) return;
    const auto all = parts(view);
    GtkWidget* focus = gtk_root_get_focus(root);
    std::size_t current = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (focus && (focus == all[i] || gtk_widget_is_ancestor(focus, all[i]))) current = i;
    // The page is entry 0 and ends the search, so boxes that cannot take the focus are skipped
    // without looping forever. With page, A and B and the focus in A, current is 1: step 1 tries
    // B, step 2 gives (1 + 2) % 3 = 0, the page. Without any focus, current stays 0 and A is tried
    // first.
    for (std::size_t step = 1; step <= all.size(); ++step) {
        GtkWidget* next = all[(current + step) % all.size()];
        if (next == GTK_WIDGET(view)) {
            gtk_widget_grab_focus(next);
            return;
        }
        if (gtk_widget_get_mapped(next) && has_size(next) &&
            gtk_widget_child_focus(next, GTK_DIR_TAB_FORWARD)) {
            if (GTK_IS_WINDOW(root)) gtk_window_set_focus_visible(GTK_WINDOW(root), TRUE);
            return;
        }
    }
}

}  // namespace zev::shell::gtk
