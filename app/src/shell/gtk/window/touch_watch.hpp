// Whether the operator has moved, resized, maximised or full-screened a window since it opened:
// only then is its place worth remembering. Untouched is where the window manager and the app
// left it: the window's size once laid out, and its position once placed (X11 only).
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "core/window_places.hpp"

namespace zev::shell::gtk {

class TouchWatch {
  public:
    // Starts watching the window's state: maximising or full screen once settled is a touch.
    void watch(GtkWindow* window);
    // Takes the window's size, and its position unless the app placed it, as untouched: once the
    // window manager has placed the window, and each time the app sized it itself.
    void settle(GtkWindow* window);
    // The app moved the window there itself.
    void placed_at(PlacePoint position);
    bool touched(GtkWindow* window) const;

  private:
    static void on_state(GObject* window, GParamSpec*, gpointer self);

    bool settled_ = false;
    bool state_changed_ = false;
    int width_ = 0;
    int height_ = 0;
    std::optional<PlacePoint> position_;
    bool placed_ = false;
};

}  // namespace zev::shell::gtk
