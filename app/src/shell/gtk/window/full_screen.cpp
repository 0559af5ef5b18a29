#include "shell/gtk/window/full_screen.hpp"

namespace zev::shell::gtk {

namespace {

void on_full_screen(GObject* window, GParamSpec*, gpointer) {
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window),
                                            !gtk_window_is_fullscreen(GTK_WINDOW(window)));
}

}  // namespace

void hide_menu_bar_in_full_screen(GtkApplicationWindow* window, bool has_menubar) {
    if (has_menubar)
        g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_full_screen), nullptr);
}

void toggle_full_screen(GtkWindow* window) {
    if (gtk_window_is_fullscreen(window))
        gtk_window_unfullscreen(window);
    else
        gtk_window_fullscreen(window);
}

}  // namespace zev::shell::gtk
