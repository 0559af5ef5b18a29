// Placing a window on the screen. GTK 4 has no call for it; on X11 the window is moved
// directly. Elsewhere (Wayland) windows cannot be placed and keep the compositor's placement.
#pragma once

#include <gtk/gtk.h>

#include "shell/shell.hpp"

namespace zev::shell::gtk {

// Moves a realised window to the position in logical pixels. Returns false when the
// platform cannot place windows or the window has no surface yet.
bool move_window(GtkWindow* window, Point position);

// Disconnects the signal handler from `instance` as soon as the main loop turns, before
// anything of lower priority runs.
void disconnect_when_idle(gpointer instance, gulong handler);

}  // namespace zev::shell::gtk
