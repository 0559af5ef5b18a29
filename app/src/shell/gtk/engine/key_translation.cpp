#include "shell/gtk/engine/key_translation.hpp"

namespace zev::shell::gtk {

namespace {

void keep_caret(GtkTextView* text_view, gpointer) {
    g_signal_stop_emission_by_name(text_view, "toggle-cursor-visible");
}

void keep_empty(GtkTextBuffer* buffer, GtkTextIter*, char*, int, gpointer) {
    g_signal_stop_emission_by_name(buffer, "insert-text");
}

void turn_off(GtkTextView* text_view) {
    g_signal_connect(gtk_text_view_get_buffer(text_view), "insert-text", G_CALLBACK(keep_empty),
                     nullptr);
    g_signal_connect(text_view, "toggle-cursor-visible", G_CALLBACK(keep_caret), nullptr);
    gtk_widget_action_set_enabled(GTK_WIDGET(text_view), "menu.popup", FALSE);
    // The text view turns its emoji action off by itself for this hint.
    gtk_text_view_set_input_hints(
        text_view, static_cast<GtkInputHints>(gtk_text_view_get_input_hints(text_view) |
                                              GTK_INPUT_HINT_NO_EMOJI));
}

}  // namespace

void turn_off_stray_key_bindings(WebKitWebView* view) {
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child;
         child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_TEXT_VIEW(child)) turn_off(GTK_TEXT_VIEW(child));
}

}  // namespace zev::shell::gtk
