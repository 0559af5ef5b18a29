/*
 * Moves a window on X11 by a direct Xlib call, turning GTK's logical units into device pixels: at
 * scale 2, x = 100 becomes 200.
 */
#include "shell/gtk/placement.hpp"

#include <gdk/x11/gdkx.h>

#include <cmath>

namespace zev::shell::gtk {

bool move_window(GtkWindow* window, Point position) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    // There is no surface before the window is realized, and Wayland surfaces are refused.
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return false;
    const int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(GDK_SURFACE_XDISPLAY(surface), gdk_x11_surface_get_xid(surface),
                static_cast<int>(std::lround(position.x * scale)),
                static_cast<int>(std::lround(position.y * scale)));
    return true;
}

}  // namespace zev::shell::gtk
