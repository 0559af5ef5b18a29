// Windows that fit the screen. A window never opens larger than the work area of its monitor
// (the screen less the desktop's panels), frame included: its inner size, and its minimum
// size too, shrink when the area is smaller, and stay as asked wherever they fit.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace zev::shell::gtk {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The largest size up to `wanted` that `inner` (the widget below the window's bars) may take
// for the window to fit its monitor's work area. Realises the window to find its monitor.
// The window manager's frame counts once the manager has framed the window.
PixelSize fit_inner_size(GtkWindow* window, GtkWidget* inner, PixelSize wanted);

// The largest size of the whole window, its bars included, for it and the window manager's
// frame (once known) to fit its monitor's work area.
PixelSize largest_window_size(GtkWindow* window);

// What the window adds around `inner` (its menu bar), from its layout once it has one.
PixelSize bars_around(GtkWindow* window, GtkWidget* inner);

// Calls `changed` each time the window manager frames the window or changes its frame
// (X11; nothing elsewhere). The window keeps it; it is not called after the window is gone.
// Several callers are called in the order they came.
void on_frame_changed(GtkWindow* window, std::function<void()> changed);

// Gives a window (realised or shown) a new size, its bars included.
void resize_window(GtkWindow* window, PixelSize size);

}  // namespace zev::shell::gtk
