#include "shell/gtk/window/touch_watch.hpp"

#include "shell/gtk/window/window_memory.hpp"

namespace zev::shell::gtk {

void TouchWatch::watch(GtkWindow* window) {
    // The window outlives nothing of its own: the watch is a member of the window's owner,
    // which disconnects every handler of the window with it.
    g_signal_connect(window, "notify::maximized", G_CALLBACK(on_state), this);
    g_signal_connect(window, "notify::fullscreened", G_CALLBACK(on_state), this);
}

void TouchWatch::on_state(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<TouchWatch*>(data);
    if (self->settled_) self->state_changed_ = true;  // a remembered state is restored before
}

void TouchWatch::settle(GtkWindow* window) {
    settled_ = true;
    gtk_window_get_default_size(window, &width_, &height_);
    if (!placed_) position_ = frame_position(window);
}

void TouchWatch::placed_at(PlacePoint position) {
    position_ = position;
    placed_ = true;
}

bool TouchWatch::touched(GtkWindow* window) const {
    if (state_changed_ || gtk_window_is_maximized(window) || gtk_window_is_fullscreen(window))
        return true;
    if (!settled_) return false;
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    if (width != width_ || height != height_) return true;
    const auto position = frame_position(window);
    return position_ && position && *position != *position_;
}

}  // namespace zev::shell::gtk
