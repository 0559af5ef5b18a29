#include "shell/gtk/window/placement.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

#include <cmath>

namespace zev::shell::gtk {

bool move_window(GtkWindow* window, Point position) {
#ifdef GDK_WINDOWING_X11
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return false;
    const int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(GDK_SURFACE_XDISPLAY(surface), gdk_x11_surface_get_xid(surface),
                static_cast<int>(std::lround(position.x * scale)),
                static_cast<int>(std::lround(position.y * scale)));
    return true;
#else
    (void)window, (void)position;
    return false;
#endif
}

}  // namespace zev::shell::gtk
