/*
 * Moves a window through Xlib where the display is X11, and removes signal handlers from an idle
 * callback instead of at once.
 */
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
    // X counts device pixels, so at scale 2 a logical x of 100.5 becomes 201.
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

void disconnect_when_idle(gpointer instance, gulong handler) {
    // The reference keeps the instance alive until the callback has run; the destroy function then
    // releases it and frees this record.
    struct Held {
        gpointer instance;
        gulong handler;
    };
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* held = static_cast<Held*>(data);
            // The handler may have been disconnected in the meantime, and GLib warns about an id
            // it no longer knows.
            if (g_signal_handler_is_connected(held->instance, held->handler))
                g_signal_handler_disconnect(held->instance, held->handler);
            return G_SOURCE_REMOVE;
        },
        new Held{g_object_ref(instance), handler},
        [](gpointer data) {
            auto* held = static_cast<Held*>(data);
            g_object_unref(held->instance);
            delete held;
        });
}

}  // namespace zev::shell::gtk
