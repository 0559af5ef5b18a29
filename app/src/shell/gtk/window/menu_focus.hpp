// The keyboard and the menu bar. GTK's menu bar takes the keyboard focus when the pointer
// merely rests on one of its titles, and keeps it after its menus close, so that typed keys
// no longer reach the page. Here the bar has the keyboard only while one of its menus is
// open (opened by a click or by F10); otherwise the focus goes back where it was before.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// `fallback` takes the focus back when the widget that had it before is gone.
void keep_keyboard_off_menu_bar(GtkWindow* window, GtkWidget* fallback);

}  // namespace zev::shell::gtk
