// Remembers where the operator left each window, by its label, in the profile's "windows" file
// beside the zoom levels, and gives that place back to the next window of the same label, in
// this run or a later one. Positions are read and restored on X11 only: Wayland does not let an
// application place its windows.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "core/window_places.hpp"

namespace zev::shell::gtk {

// The place last left by a window of this label, fitted to the display's monitors now.
std::optional<WindowPlace> remembered_place(const std::string& app_id, const std::string& label);

// Gives a window that is not shown yet the remembered size and state; the position is set
// once the window is mapped (place_window).
void restore_size_and_state(GtkWindow* window, const WindowPlace& place);
void place_window(GtkWindow* window, const WindowPlace& place);

// Where the window's frame (the window manager's decoration around it, if any) is, in logical
// pixels: what moving the window to that point gives back. X11 only.
std::optional<PlacePoint> frame_position(GtkWindow* window);

// Writes down where the window is now.
void remember_place(const std::string& app_id, const std::string& label, GtkWindow* window);

}  // namespace zev::shell::gtk
