// Full screen for a window: F11 toggles it, and the menu bar hides while it lasts, also when a
// page's own request put the window in full screen.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// Keeps the menu bar of an application window hidden while the window is in full screen.
void hide_menu_bar_in_full_screen(GtkApplicationWindow* window, bool has_menubar);

void toggle_full_screen(GtkWindow* window);

}  // namespace zev::shell::gtk
