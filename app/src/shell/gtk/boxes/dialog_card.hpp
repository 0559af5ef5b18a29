// The pieces of a dialog drawn over a page (the page's own alerts and questions, the login):
// the dimmed layer that covers the page with a card centred on it, wrapped plain-text labels,
// answer buttons of one width, the way back from a widget to its layer, the window's keys
// watched once per overlay, and the keyboard given to the dialog once it is on screen.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace zev::shell::gtk {

struct DialogCard {
    GtkWidget* layer;  // covers the page, so the page takes no click while the dialog waits
    GtkWidget* inner;  // the card's column, for the dialog to fill
};

// A new layer with `layer_class`, dimmed (its style is added once per class), holding a card
// whose rows are `spacing` apart.
DialogCard new_dialog_card(const char* layer_class, int spacing);

// A label of plain text, never markup, wrapped, with `css_class` when it is not null.
GtkWidget* text_label(const std::string& text, const char* css_class);

// A button for an answer, as wide as the others; `on_clicked` is its "clicked" handler.
GtkWidget* answer_button(std::string_view text, GCallback on_clicked);

// The nearest of `widget` and its parents that holds data under `key`, or null.
GtkWidget* layer_of_widget(GtkWidget* widget, const char* key);

using DialogKeyHandler = gboolean (*)(GtkEventControllerKey*, guint, guint, GdkModifierType,
                                      gpointer);

// Adds `on_key` to `overlay` in the capture phase, so that it sees the keys wherever the focus
// is in the window; once per `key` and overlay, called with `owner` for as long as it lives.
void watch_keys_once(GtkOverlay* overlay, const char* key, DialogKeyHandler on_key, gpointer owner);

// Moves the keyboard to `widget` when the main loop is idle, once the dialog is on screen.
void give_keyboard_when_shown(GtkWidget* widget);

}  // namespace zev::shell::gtk
