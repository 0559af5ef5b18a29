/*
 * Moves focus to a widget, turning on the window's focus ring if the widget took it, and gives
 * buttons the suggested-action style.
 */
#include "shell/gtk/boxes/keyboard_focus.hpp"

namespace zev::shell::gtk {

void give_keyboard(GtkWidget* widget) {
    if (!gtk_widget_grab_focus(widget)) return;
    GtkRoot* root = gtk_widget_get_root(widget);
    if (GTK_IS_WINDOW(root)) gtk_window_set_focus_visible(GTK_WINDOW(root), TRUE);
}

void mark_default_button(GtkWidget* button) {
    if (GTK_IS_BUTTON(button)) gtk_widget_add_css_class(button, "suggested-action");
}

}  // namespace zev::shell::gtk
