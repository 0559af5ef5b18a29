/*
 * Runs the search field laid over a web view and keeps two helpers in step: WebKit's find
 * controller, which selects a match, and the page script behind mark_matches, which colours the
 * matches and numbers the selected one. A change of text starts a search; the controller's signals
 * then show the plain count and ask for the marks, whose later answer turns the count into a
 * position. Next and previous go to the controller and come back through the same signals. One
 * FindBar per overlay is the shared state, handed to the handlers as their data pointer.
 */
#include "shell/gtk/boxes/find_bar.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"
#include "shell/gtk/boxes/find_marks.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

// Used twice: on the bar's box the key owns the FindBar, on the overlay it is a plain pointer for
// finding it again.
constexpr const char* kBarKey = "zev-find-bar";
constexpr guint kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// Lives as long as the bar's widgets; freed with the bar.
struct FindBar {
    // Holds a reference, so the find controller can still be reached when the bar is torn down
    // after the view has left the overlay.
    GObjectPtr<WebKitWebView> view;  // beside the bar, in the same overlay
    GtkWidget* bar;
    GtkSearchEntry* entry;
    GtkLabel* count;
    GObjectPtr<GCancellable> marking;  // the marks being set for the last search
};

WebKitFindController* finder(FindBar* bar) {
    return webkit_web_view_get_find_controller(bar->view.get());
}

// Marks the matches of the bar's text (none for an empty text) once the engine has selected
// the current one, and shows where that one is.
void mark(FindBar* bar, const char* text) {
    // An earlier request may still be running; without the cancel its answer could overwrite the
    // label with the position for an older text.
    if (bar->marking) g_cancellable_cancel(bar->marking.get());
    bar->marking = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    mark_matches(
        bar->view.get(), text, bar->marking.get(),
        [](unsigned current, unsigned total, void* data) {
            auto* bar = static_cast<FindBar*>(data);
            const char* text = gtk_editable_get_text(GTK_EDITABLE(bar->entry));
            // The field is read again because it may have been emptied while the script ran. A
            // total of 0 leaves the label as it is, so the engine's count survives where the
            // script could mark nothing.
            if (text && *text && total)
                gtk_label_set_text(bar->count, match_position_text(current, total).c_str());
        },
        bar);
}

void on_search_changed(GtkSearchEntry* entry, gpointer data) {
    auto* bar = static_cast<FindBar*>(data);
    const char* text = gtk_editable_get_text(GTK_EDITABLE(entry));
    if (!text || !*text) {
        webkit_find_controller_search_finish(finder(bar));
        gtk_label_set_text(bar->count, "");
        mark(bar, "");
        return;
    }
    // G_MAXUINT sets no practical limit on the matches the engine counts. The result comes later,
    // in on_found or on_not_found.
    webkit_find_controller_search(finder(bar), text, kOptions, G_MAXUINT);
}

void on_found(WebKitFindController*, guint count, gpointer data) {
    auto* bar = static_cast<FindBar*>(data);
    // The engine's own count stands until the marks tell the current match's place.
    gtk_label_set_text(bar->count, match_count_text(count).c_str());
    mark(bar, gtk_editable_get_text(GTK_EDITABLE(bar->entry)));
}

void on_not_found(WebKitFindController*, gpointer data) {
    auto* bar = static_cast<FindBar*>(data);
    gtk_label_set_text(bar->count, match_count_text(0).c_str());
    // The marks of the previous text would otherwise stay on the page.
    mark(bar, "");
}

// The text stays in the field; open_find_bar selects it and searches for it again.
void close_bar(FindBar* bar) {
    mark(bar, "");
    webkit_find_controller_search_finish(finder(bar));
    gtk_widget_set_visible(bar->bar, FALSE);
    gtk_widget_grab_focus(GTK_WIDGET(bar->view.get()));
}

// TRUE stops the key here; other keys return FALSE and reach the entry as typing.
gboolean on_key(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
    auto* bar = static_cast<FindBar*>(data);
    if (key == GDK_KEY_Escape) {
        close_bar(bar);
        return TRUE;
    }
    if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) return FALSE;
    if (state & GDK_SHIFT_MASK)
        webkit_find_controller_search_previous(finder(bar));
    else
        webkit_find_controller_search_next(finder(bar));
    return TRUE;
}

GtkWidget* icon_button(const char* icon, void (*clicked)(GtkButton*, gpointer), FindBar* bar) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    gtk_button_set_has_frame(GTK_BUTTON(button), FALSE);
    g_signal_connect(button, "clicked", G_CALLBACK(clicked), bar);
    return button;
}

FindBar* make_bar(GtkOverlay* overlay, WebKitWebView* view) {
    auto* bar = new FindBar{GObjectPtr<WebKitWebView>::retain(view),
                            gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6),
                            nullptr,
                            nullptr,
                            {}};
    gtk_widget_add_css_class(bar->bar, "osd");
    gtk_widget_add_css_class(bar->bar, "zev-box");
    gtk_widget_set_halign(bar->bar, GTK_ALIGN_END);
    gtk_widget_set_valign(bar->bar, GTK_ALIGN_START);
    gtk_widget_set_margin_end(bar->bar, 12);
    gtk_widget_set_margin_top(bar->bar, 8);

    bar->entry = GTK_SEARCH_ENTRY(gtk_search_entry_new());
    g_object_set(bar->entry, "placeholder-text", std::string(kFindPlaceholder).c_str(), nullptr);
    gtk_editable_set_width_chars(GTK_EDITABLE(bar->entry), 24);
    g_signal_connect(bar->entry, "search-changed", G_CALLBACK(on_search_changed), bar);
    GtkEventController* keys = gtk_event_controller_key_new();
    // In the capture phase the bar sees Enter and Esc before the entry's own handling can consume
    // them.
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key), bar);
    gtk_widget_add_controller(GTK_WIDGET(bar->entry), keys);
    gtk_box_append(GTK_BOX(bar->bar), GTK_WIDGET(bar->entry));

    bar->count = GTK_LABEL(gtk_label_new(""));
    gtk_label_set_width_chars(bar->count, 15);
    gtk_box_append(GTK_BOX(bar->bar), GTK_WIDGET(bar->count));
    gtk_box_append(GTK_BOX(bar->bar),
                   icon_button(
                       "go-up-symbolic",
                       [](GtkButton*, gpointer b) {
                           webkit_find_controller_search_previous(finder(static_cast<FindBar*>(b)));
                       },
                       bar));
    gtk_box_append(GTK_BOX(bar->bar),
                   icon_button(
                       "go-down-symbolic",
                       [](GtkButton*, gpointer b) {
                           webkit_find_controller_search_next(finder(static_cast<FindBar*>(b)));
                       },
                       bar));
    gtk_box_append(GTK_BOX(bar->bar),
                   icon_button(
                       "window-close-symbolic",
                       [](GtkButton*, gpointer b) { close_bar(static_cast<FindBar*>(b)); }, bar));

    WebKitFindController* controller = webkit_web_view_get_find_controller(view);
    g_signal_connect(controller, "found-text", G_CALLBACK(on_found), bar);
    g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(on_not_found), bar);
    g_object_set_data_full(G_OBJECT(bar->bar), kBarKey, bar, [](gpointer data) {
        auto* bar = static_cast<FindBar*>(data);
        // The controller belongs to the view and can outlive the bar, so both handlers must go
        // before the delete.
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(bar->view.get()),
                                             bar);
        // A cancelled request does not call back, which keeps a pending answer from reaching the
        // deleted bar.
        if (bar->marking) g_cancellable_cancel(bar->marking.get());
        delete bar;
    });
    gtk_overlay_add_overlay(overlay, bar->bar);
    g_object_set_data(G_OBJECT(overlay), kBarKey, bar);
    return bar;
}

}  // namespace

void open_find_bar(WebKitWebView* view) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!parent || !GTK_IS_OVERLAY(parent)) return;
    auto* bar = static_cast<FindBar*>(g_object_get_data(G_OBJECT(parent), kBarKey));
    if (!bar) bar = make_bar(GTK_OVERLAY(parent), view);
    gtk_widget_set_visible(bar->bar, TRUE);
    gtk_widget_grab_focus(GTK_WIDGET(bar->entry));
    gtk_editable_select_region(GTK_EDITABLE(bar->entry), 0, -1);
    // Reopening with unchanged text emits no search-changed, so the search is started by hand; on
    // first use the empty field just clears.
    on_search_changed(bar->entry, bar);
}

}  // namespace zev::shell::gtk
