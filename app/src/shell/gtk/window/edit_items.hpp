// The Edit items of the menu. Chosen from the menu, an item sends its shortcut as keystrokes
// (Ctrl down, the letter down and up, Ctrl up), so that whatever has the keyboard focus, the
// page with its own key handlers or the find bar's entry, gets the key as if typed. A key that
// comes back unhandled (the engine's own editing leaves Ctrl+Z and Ctrl+Y alone) runs the
// editing command on the focused widget once, through the item's shortcut.
#pragma once

#include <gtk/gtk.h>

#include "shell/menu.hpp"

namespace zev::shell::gtk {

// "win.undo" … "win.select-all" send keystrokes; "win.undo-focused" … edit the focused widget.
void add_edit_actions(GtkApplicationWindow* window);

// The action of an Edit item's shortcut, or nullptr for another action.
const char* edit_shortcut_action(MenuAction action);

// Whether `name` ("win.undo-focused") is the action of an Edit item's shortcut.
bool is_edit_shortcut_action(const char* name);

}  // namespace zev::shell::gtk
