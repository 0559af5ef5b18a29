/*
 * Works out how much room a window has on its monitor and, on X11, resizes a window that already
 * has a surface. The room is the monitor's area less the window manager's frame; the inner
 * widget's share is also less the window's own bars. Monitor, frame and layout are queried afresh
 * on each call, so results follow later changes. The one thing kept is the frame callback, stored
 * on the window itself and run from the display's event signal.
 */
#include "shell/gtk/window/screen_fit.hpp"

#include <algorithm>
#include <limits>

#include "shell/gtk/engine/gobject_ptr.hpp"
// After every other header: Xlib defines macros such as Status and None.
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>

namespace zev::shell::gtk {

namespace {

// on_frame_changed stores a heap-allocated std::function under this key and on_xevent reads it
// back, so both must cast to the same type.
constexpr const char* kFrameChangedKey = "zev-frame-changed";

// Logical pixels, with the fields in the order of the X11 property, which frame_of relies on when
// it fills them by position.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

GObjectPtr<GdkMonitor> monitor_of(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window)))
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface))
            return GObjectPtr<GdkMonitor>::retain(monitor);
    GListModel* monitors = gdk_display_get_monitors(display);
    if (!g_list_model_get_n_items(monitors)) return {};
    // The list hands over a reference of its own, so it is adopted; the monitor found by surface
    // is only borrowed and has to be retained.
    return GObjectPtr<GdkMonitor>::adopt(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
}

GdkRectangle work_area(GdkMonitor* monitor) {
    GdkRectangle area{};
    if (GDK_IS_X11_MONITOR(monitor))
        gdk_x11_monitor_get_workarea(monitor, &area);
    else
        gdk_monitor_get_geometry(monitor, &area);
    return area;
}

// The frame that the window manager drew around the window (X11: _NET_FRAME_EXTENTS).
Frame frame_of(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return {};
    Display* x = GDK_SURFACE_XDISPLAY(surface);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x, gdk_x11_surface_get_xid(surface),
                                          XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data);
    Frame frame;
    if (status == Success && data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib delivers format 32 data as an array of long, even where long has 64 bits.
        const auto* values = reinterpret_cast<const long*>(data);
        const int scale = gdk_surface_get_scale_factor(surface);
        // The property counts device pixels: at scale 2, a top edge of 60 becomes 30.
        frame = {static_cast<int>(values[0]) / scale, static_cast<int>(values[1]) / scale,
                 static_cast<int>(values[2]) / scale, static_cast<int>(values[3]) / scale};
    }
    if (data) XFree(data);
    return frame;
}

// The signal carries the events of the whole display, so those for other windows and properties
// are filtered out first.
gboolean on_xevent(GdkX11Display*, XEvent* event, gpointer window) {
    if (event->type != PropertyNotify) return FALSE;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface) ||
        event->xproperty.window != gdk_x11_surface_get_xid(surface) ||
        event->xproperty.atom != XInternAtom(event->xproperty.display, "_NET_FRAME_EXTENTS", False))
        return FALSE;
    const auto* changed =
        static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(window), kFrameChangedKey));
    if (changed) (*changed)();
    return FALSE;  // GDK handles the event as usual
}

}  // namespace

// Before the first layout, the bars are the window's minimum size less the inner widget's size
// request: a minimum of 800x630 around a request of 800x600 gives 0x30. An unset request (-1)
// counts as 0.
PixelSize bars_around(GtkWindow* window, GtkWidget* inner) {
    if (gtk_widget_get_width(inner) > 0)
        return {gtk_widget_get_width(GTK_WIDGET(window)) - gtk_widget_get_width(inner),
                gtk_widget_get_height(GTK_WIDGET(window)) - gtk_widget_get_height(inner)};
    int width = 0, height = 0;
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_HORIZONTAL, -1, &width, nullptr, nullptr,
                       nullptr);
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL, -1, &height, nullptr, nullptr,
                       nullptr);
    int inner_width = 0, inner_height = 0;
    gtk_widget_get_size_request(inner, &inner_width, &inner_height);
    return {std::max(0, width - std::max(inner_width, 0)),
            std::max(0, height - std::max(inner_height, 0))};
}

PixelSize fit_inner_size(GtkWindow* window, GtkWidget* inner, PixelSize wanted) {
    gtk_widget_realize(GTK_WIDGET(window));
    const GObjectPtr<GdkMonitor> monitor = monitor_of(window);
    if (!monitor) return wanted;
    const GdkRectangle area = work_area(monitor.get());
    const Frame frame = frame_of(window);
    const PixelSize bars = bars_around(window, inner);
    const int width = area.width - frame.left - frame.right - bars.width;
    const int height = area.height - frame.top - frame.bottom - bars.height;
    // With 768 of height, a frame of 30 and bars of 25, a wanted 800 becomes 713. Raising the
    // upper bound to 1 keeps it from falling below the lower one, which std::clamp requires.
    return {std::clamp(width, 1, std::max(wanted.width, 1)),
            std::clamp(height, 1, std::max(wanted.height, 1))};
}

PixelSize largest_window_size(GtkWindow* window) {
    const GObjectPtr<GdkMonitor> monitor = monitor_of(window);
    // Without a monitor there is no limit, so a caller's size comparison never finds the window
    // too large.
    if (!monitor) return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    const GdkRectangle area = work_area(monitor.get());
    const Frame frame = frame_of(window);
    return {std::max(1, area.width - frame.left - frame.right),
            std::max(1, area.height - frame.top - frame.bottom)};
}

void on_frame_changed(GtkWindow* window, std::function<void()> changed) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (!GDK_IS_X11_DISPLAY(display)) return;
    // A second caller comes after the first, on the same event.
    auto* before =
        static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(window), kFrameChangedKey));
    // The earlier function is copied because storing the new one under the same key deletes it.
    if (before) changed = [first = *before, then = std::move(changed)] { first(), then(); };
    g_object_set_data_full(G_OBJECT(window), kFrameChangedKey,
                           new std::function<void()>(std::move(changed)),
                           [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    // One connection serves the whole chain; a second would run every callback twice per event.
    if (!before)
        g_signal_connect_object(display, "xevent", G_CALLBACK(on_xevent), window, GConnectFlags{});
}

void resize_window(GtkWindow* window, PixelSize size) {
    gtk_window_set_default_size(window, size.width, size.height);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
    // GTK 4 keeps the size of a window that is shown; the X server changes it.
    const int scale = gdk_surface_get_scale_factor(surface);
    // X11 takes device pixels, hence the scale.
    XResizeWindow(GDK_SURFACE_XDISPLAY(surface), gdk_x11_surface_get_xid(surface),
                  static_cast<unsigned>(size.width * scale),
                  static_cast<unsigned>(size.height * scale));
    XFlush(GDK_SURFACE_XDISPLAY(surface));
}

}  // namespace zev::shell::gtk
