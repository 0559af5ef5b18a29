// The keyboard and the menu bar. GTK's menu bar takes the keyboard focus when the pointer
// merely rests on one of its titles, and keeps it after its menus close, so that typed keys
// no longer reach the page. Here the bar has the keyboard only while one of its menus is
// open (opened by a click or by F10); otherwise the focus goes back where it was before.
#pragma once

#include <gtk/gtk.h>

namespace zev::shell::gtk {

// `fallback` takes the focus back when the widget that had it before is gone.
void keep_keyboard_off_menu_bar(GtkWindow* window, GtkWidget* fallback);

// F10 opens the menu bar only when the page leaves the key alone, as the browser keys do: GTK's
// own F10 of the window acts before the page, which never gets the key (a web terminal uses it).
void open_menu_bar_after_page(GtkWindow* window);

// Opens the menu bar as F10 does, without the page (a page that does not answer keeps F10).
void open_menu_bar(GtkWindow* window);

}  // namespace zev::shell::gtk
