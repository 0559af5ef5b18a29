/*
 * Builds the widgets that dialogs over a page have in common and handles their keyboard. A dialog
 * takes a layer and card from new_dialog_card, fills the inner column with labels and buttons, and
 * puts the layer on screen itself. State is kept as named data on the widgets: a mark on the
 * overlay stops a second key controller, and layer_of_widget climbs from a clicked widget to the
 * one holding a given key.
 */
#include "shell/gtk/boxes/dialog_card.hpp"

#include <set>

#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

// The page behind a dialog is dimmed, as the engine's own dialogs do.
void add_dim_style_once(const std::string& layer_class) {
    static std::set<std::string> added;
    // insert reports false for a class seen before, so opening the same kind of dialog again does
    // not pile up providers on the display.
    if (!added.insert(layer_class).second) return;
    auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    const std::string rule = "." + layer_class + " { background-color: rgba(0, 0, 0, 0.45); }";
    gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1);
    // The display keeps its own reference to the provider, so the style outlives `css`.
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(css.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

// The layer comes back without a parent, and the caller must add it to one, which then owns the
// whole tree. The margins sit on the inner column, inside the card's border, so what the caller
// appends keeps clear of the edge.
DialogCard new_dialog_card(const char* layer_class, int spacing) {
    add_dim_style_once(layer_class);
    GtkWidget* layer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(layer, TRUE);
    gtk_widget_set_vexpand(layer, TRUE);
    gtk_widget_add_css_class(layer, layer_class);
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_widget_add_css_class(card, "osd");
    gtk_widget_add_css_class(card, "zev-box");
    gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(card, TRUE);
    // A minimum width of 420; -1 leaves the height to the content.
    gtk_widget_set_size_request(card, 420, -1);
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_widget_set_margin_top(inner, 18);
    gtk_widget_set_margin_bottom(inner, 18);
    gtk_widget_set_margin_start(inner, 20);
    gtk_widget_set_margin_end(inner, 20);
    gtk_box_append(GTK_BOX(card), inner);
    gtk_box_append(GTK_BOX(layer), card);
    return {layer, inner};
}

GtkWidget* text_label(const std::string& text, const char* css_class) {
    GtkWidget* label = gtk_label_new(text.c_str());  // plain text, never markup
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    if (css_class) gtk_widget_add_css_class(label, css_class);
    return label;
}

GtkWidget* answer_button(std::string_view text, GCallback on_clicked) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    g_signal_connect(button, "clicked", on_clicked, nullptr);
    return button;
}

GtkWidget* layer_of_widget(GtkWidget* widget, const char* key) {
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (g_object_get_data(G_OBJECT(widget), key)) return widget;
    return nullptr;
}

void watch_keys_once(GtkOverlay* overlay, const char* key, DialogKeyHandler on_key,
                     gpointer owner) {
    if (g_object_get_data(G_OBJECT(overlay), key)) return;
    g_object_set_data(G_OBJECT(overlay), key, GINT_TO_POINTER(1));
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    // Tied to `owner`, which must be a GObject: the handler is disconnected when the owner is
    // finalized, so it never runs with a dangling pointer.
    g_signal_connect_object(keys, "key-pressed", G_CALLBACK(on_key), owner, GConnectFlags{});
    gtk_widget_add_controller(GTK_WIDGET(overlay), keys);
}

void give_keyboard_when_shown(GtkWidget* widget) {
    // The source holds a reference to the widget until it has run, so a dialog closed before the
    // loop goes idle still leaves a valid pointer here.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer w) -> gboolean {
            give_keyboard(GTK_WIDGET(w));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(widget), g_object_unref);
}

}  // namespace zev::shell::gtk
