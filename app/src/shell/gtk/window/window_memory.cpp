/*
 * Keeps the size, state and frame position of windows by label, one record set per app id. A new
 * window takes its place from remembered_place, gets the size and state before it is shown and the
 * position once it is mapped; remember_place reads a live window back into the same record. Both
 * directions go through one PlacesFile that stays in memory, so a place left by one window is
 * there for the next without another read of the file.
 */
#include "shell/gtk/window/window_memory.hpp"

#include <cmath>
#include <map>
#include <vector>

#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/engine/profile_file.hpp"
#include "shell/gtk/window/full_screen.hpp"
#include "shell/gtk/window/placement.hpp"

// Last: Xlib's macros clash with the names of the headers above.
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace zev::shell::gtk {

namespace {

class PlacesFile {
  public:
    explicit PlacesFile(const std::string& app_id)
        : file_(app_id, "windows"), places_(file_.read()) {}

    std::optional<WindowPlace> place(const std::string& label) const {
        return places_.place(label);
    }

    void remember(const std::string& label, const WindowPlace& place) {
        // The whole text is written again, and only when the memory's remember returns true.
        if (places_.remember(label, place)) file_.write(places_.text());
    }

  private:
    // Must stay declared before places_: members are built in declaration order, and places_ is
    // initialised from what this one reads.
    ProfileFile file_;
    PlaceMemory places_;
};

// One file per profile, shared by every window of the process.
PlacesFile& places_file(const std::string& app_id) {
    static std::map<std::string, PlacesFile> files;
    // Builds the entry, and so reads the file, only for an app id not seen before. References to
    // map entries stay valid when others are added, so callers may hold the result.
    return files.try_emplace(app_id, app_id).first->second;
}

std::vector<MonitorArea> monitor_areas() {
    std::vector<MonitorArea> areas;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return areas;
    GListModel* monitors = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto monitor =
            GObjectPtr<GdkMonitor>::adopt(GDK_MONITOR(g_list_model_get_item(monitors, i)));
        GdkRectangle area{};
        gdk_monitor_get_geometry(monitor.get(), &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

}  // namespace

std::optional<PlacePoint> frame_position(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    Display* display = GDK_SURFACE_XDISPLAY(surface);
    ::Window frame = gdk_x11_surface_get_xid(surface);
    // Climbs from the client window to the ancestor directly below the root, which is the window
    // manager's frame. Without a frame the first query already finds the root as parent and the
    // window itself is used.
    for (int depth = 0; depth < 8; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count)) return std::nullopt;
        // Xlib allocates the child list even though only the parent is wanted here.
        if (children) XFree(children);
        if (parent == root || !parent) break;
        frame = parent;
    }
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, bits = 0;
    // X gives x and y relative to the parent, so they are screen coordinates because the climb
    // stopped just below the root.
    if (!XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &bits))
        return std::nullopt;
    const int scale = gdk_surface_get_scale_factor(surface);
    // From device to logical pixels, rounded: at scale 2, x = 301 gives 150.5 and so 151. The 1.0
    // keeps the division from dropping the fraction.
    return PlacePoint{static_cast<int>(std::lround(1.0 * x / scale)),
                      static_cast<int>(std::lround(1.0 * y / scale))};
#else
    (void)window;
    return std::nullopt;
#endif
}

std::optional<WindowPlace> remembered_place(const std::string& app_id, const std::string& label) {
    if (label.empty()) return std::nullopt;  // an empty page not yet filled in
    auto place = places_file(app_id).place(label);
    if (!place) return std::nullopt;
    return place_on_monitors(*place, monitor_areas());
}

void restore_size_and_state(GtkWindow* window, const WindowPlace& place) {
    gtk_window_set_default_size(window, place.width, place.height);
    if (place.maximized) gtk_window_maximize(window);
    if (place.fullscreen) gtk_window_fullscreen(window);
}

void place_window(GtkWindow* window, const WindowPlace& place) {
    if (place.position)
        move_window(window, Point{1.0 * place.position->x, 1.0 * place.position->y});
}

void remember_place(const std::string& app_id, const std::string& label, GtkWindow* window) {
    if (label.empty() || !gtk_widget_get_realized(GTK_WIDGET(window))) return;
    PlacesFile& file = places_file(app_id);
    WindowPlace place;
    place.maximized = gtk_window_is_maximized(window);
    // Only the operator's full screen is the window's state; a page's own ends with the page.
    const FullScreenOwner full_screen = full_screen_owner(window);
    place.fullscreen = full_screen == FullScreenOwner::operator_key;
    // A page's own full screen comes here too: its flag stays false, but the widget's present size
    // is not one to reopen the window with.
    if (place.maximized || full_screen != FullScreenOwner::none) {
        // The size and place it goes back to when the operator leaves that state.
        const auto before = file.place(label);
        gtk_window_get_default_size(window, &place.width, &place.height);
        // An unset default size is not positive; then both sides come from the earlier record, so
        // that they belong together.
        if (before && (place.width <= 0 || place.height <= 0)) {
            place.width = before->width;
            place.height = before->height;
        }
        // A maximised frame's position is not where the window returns to, so an earlier record's
        // position is kept, even an empty one.
        place.position = before ? before->position : frame_position(window);
    } else {
        place.width = gtk_widget_get_width(GTK_WIDGET(window));
        place.height = gtk_widget_get_height(GTK_WIDGET(window));
        place.position = frame_position(window);
    }
    // A window without a usable size leaves the earlier record as it was.
    if (place.width > 0 && place.height > 0) file.remember(label, place);
}

}  // namespace zev::shell::gtk
