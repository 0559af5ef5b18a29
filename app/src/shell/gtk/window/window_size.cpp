// The size and place of a GtkShellWindow: what the page asked for, what fits the screen and
// the window manager's frame, and where the operator left the last window of its label.
#include <algorithm>
#include <functional>

#include "shell/gtk/window/gtk_window.hpp"
#include "shell/gtk/window/placement.hpp"
#include "shell/gtk/window/screen_fit.hpp"
#include "shell/gtk/window/window_memory.hpp"

namespace zev::shell::gtk {

namespace {

int logical(double pixels) {
    return static_cast<int>(pixels + 0.5);
}

// Calls `then` once, after the window's next paint: by then GTK has laid the window out.
void after_next_paint(GtkWindow* window, std::function<void()> then) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    GdkFrameClock* clock = surface ? gdk_surface_get_frame_clock(surface) : nullptr;
    if (!clock) return;
    g_signal_connect_data(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer data) {
            const auto go = *static_cast<std::function<void()>*>(data);
            g_signal_handlers_disconnect_by_data(c, data);  // frees data
            go();
        }),
        new std::function<void()>(std::move(then)),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags{});
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

// Full screen and maximised, the window manager decides the size.
bool sized_by_manager(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && GDK_IS_TOPLEVEL(surface) &&
           (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) &
            (GDK_TOPLEVEL_STATE_FULLSCREEN | GDK_TOPLEVEL_STATE_MAXIMIZED));
}

}  // namespace

void GtkShellWindow::fit_to_screen() {
    if (!window_ || !description_.inner_size || place_) return;
    inner_size_ = {logical(description_.inner_size->width),
                   logical(description_.inner_size->height)};
    gtk_widget_set_size_request(GTK_WIDGET(view_.get()), inner_size_.width, inner_size_.height);
    inner_size_ = fit_inner_size(window_, GTK_WIDGET(view_.get()), inner_size_);
    gtk_widget_set_size_request(GTK_WIDGET(view_.get()), inner_size_.width, inner_size_.height);
    // The window manager's frame is known only once it has framed the window. Later changes
    // of the frame (full screen and back) come with sizes of the manager's own: they are only
    // checked to fit, as is every new size of the window.
    on_frame_changed(window_, [weak = weak_from_this(), framed = false]() mutable {
        auto window = weak.lock();
        if (!window) return;
        if (!framed) window->fit_into_frame();
        framed = true;
        if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window->window_)))
            window->keep_within_work_area(gdk_surface_get_width(surface),
                                          gdk_surface_get_height(surface));
    });
    watch_fit();
}

void GtkShellWindow::watch_fit() {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    if (!surface) return;
    using Weak = std::weak_ptr<GtkShellWindow>;
    g_signal_connect_data(
        surface, "layout", G_CALLBACK(+[](GdkSurface*, int width, int height, gpointer data) {
            if (auto window = static_cast<Weak*>(data)->lock())
                window->keep_within_work_area(width, height);
        }),
        new Weak(weak_from_this()),
        [](gpointer data, GClosure*) { delete static_cast<Weak*>(data); }, GConnectFlags{});
    // Once full screen or maximised, the window manager owns the size, on the way back too.
    g_signal_connect_data(
        surface, "notify::state", G_CALLBACK(+[](GdkSurface*, GParamSpec*, gpointer data) {
            if (auto window = static_cast<Weak*>(data)->lock())
                if (sized_by_manager(window->window_)) window->fits_left_ = 0;
        }),
        new Weak(weak_from_this()),
        [](gpointer data, GClosure*) { delete static_cast<Weak*>(data); }, GConnectFlags{});
}

void GtkShellWindow::keep_within_work_area(int width, int height) {
    if (!view_ || !description_.inner_size || place_ || fits_left_ <= 0) return;
    if (sized_by_manager(window_)) {
        fits_left_ = 0;
        return;
    }
    const PixelSize largest = largest_window_size(window_);
    if (width <= largest.width && height <= largest.height) return;
    --fits_left_;
    fit_into_frame();  // the view's size request and inner size shrink too
    resize_window(window_, {std::min(width, largest.width), std::min(height, largest.height)});
    touch_.settle(window_);
}

void GtkShellWindow::take_requested_geometry() {
    WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view_.get());
    // The engine reports the features of the page's request while the window is being made;
    // a request without any reports nothing then. A later report is the engine's own (the
    // window's size at 0, 0), not a place that the page asked for.
    disconnect_when_idle(properties, g_signal_connect(properties, "notify::geometry",
                                                      G_CALLBACK(on_requested_geometry), this));
}

void GtkShellWindow::on_requested_geometry(WebKitWindowProperties* properties, GParamSpec*,
                                           gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // The first report is the page's request. The engine reports again what it makes of it
    // (the request with the window's own size, pushed back onto the screen), which is not
    // where the page asked to be.
    g_signal_handlers_disconnect_by_func(properties,
                                         reinterpret_cast<gpointer>(on_requested_geometry), data);
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    // A position left out reads as 0, 0; so a request that gives only a size opens in the
    // corner, and one for the corner itself is kept.
    self->requested_position_ = Point{1.0 * geometry.x, 1.0 * geometry.y};
}

void GtkShellWindow::on_ready_to_show(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->place_) return;  // the operator's place wins over the page's request
    // A driven (automation) engine has resized the window to the page's requested size by now.
    self->restore_inner_size();
    self->touch_.settle(self->window_);
    if (self->requested_position_ && move_window(self->window_, *self->requested_position_))
        self->touch_.placed_at(
            {logical(self->requested_position_->x), logical(self->requested_position_->y)});
}

void GtkShellWindow::on_default_size(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->view_ && webkit_web_view_is_controlled_by_automation(self->view_.get()))
        self->restore_inner_size();  // sets the same size again at most once
}

void GtkShellWindow::restore_inner_size() {
    if (place_) {  // what the engine did to the size gives way to the operator's size
        gtk_window_set_default_size(window_, place_->width, place_->height);
        return;
    }
    GtkWidget* window = GTK_WIDGET(window_);
    GtkWidget* view = GTK_WIDGET(view_.get());
    if (!description_.inner_size || !gtk_widget_get_width(view)) return;  // the request holds
    // What the window adds around the view (the menu bar) stays as it is.
    gtk_window_set_default_size(
        window_, inner_size_.width + gtk_widget_get_width(window) - gtk_widget_get_width(view),
        inner_size_.height + gtk_widget_get_height(window) - gtk_widget_get_height(view));
}

void GtkShellWindow::fit_into_frame() {
    if (!view_ || !description_.inner_size || place_) return;  // the operator sized it
    if (sized_by_manager(window_)) return;
    GtkWidget* view = GTK_WIDGET(view_.get());
    const PixelSize fitting = fit_inner_size(window_, view, inner_size_);
    const bool shrunk = fitting.width < inner_size_.width || fitting.height < inner_size_.height;
    inner_size_ = fitting;
    int width = -1, height = -1;
    gtk_widget_get_size_request(view, &width, &height);
    gtk_widget_set_size_request(view, width < 0 ? -1 : std::min(width, fitting.width),
                                height < 0 ? -1 : std::min(height, fitting.height));
    const bool laid_out = gtk_widget_get_width(view) > 0;
    // Until its first layout, GTK may still give the window the size it had computed before,
    // over the one set here: once laid out, the window is fitted again.
    if (!laid_out)
        after_next_paint(window_, [weak = weak_from_this()] {
            if (auto window = weak.lock()) window->fit_into_frame();
        });
    const bool too_large =
        gtk_widget_get_width(view) > fitting.width || gtk_widget_get_height(view) > fitting.height;
    if (!shrunk && !(laid_out && too_large)) return;
    const PixelSize bars = bars_around(window_, view);
    const int view_width = laid_out ? gtk_widget_get_width(view) : fitting.width;
    const int view_height = laid_out ? gtk_widget_get_height(view) : fitting.height;
    resize_window(window_, {std::min(view_width, fitting.width) + bars.width,
                            std::min(view_height, fitting.height) + bars.height});
    touch_.settle(window_);
}

void GtkShellWindow::on_map(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->place_ && self->place_->position)
        place_window(self->window_, *self->place_);
    else if (const auto& at = self->description_.position; at && move_window(self->window_, *at))
        self->touch_.placed_at({logical(at->x), logical(at->y)});
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer weak_data) -> gboolean {
            auto* weak = static_cast<std::weak_ptr<GtkShellWindow>*>(weak_data);
            auto window = weak->lock();
            if (window && window->view_) {
                const auto& minimum = window->description_.min_inner_size;
                GtkWidget* view = GTK_WIDGET(window->view_.get());
                const PixelSize fitting =
                    minimum ? fit_inner_size(window->window_, view,
                                             {logical(minimum->width), logical(minimum->height)})
                            : PixelSize{-1, -1};
                gtk_widget_set_size_request(view, fitting.width, fitting.height);
                window->fit_into_frame();
            }
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<GtkShellWindow>(self->weak_from_this()),
        [](gpointer weak) { delete static_cast<std::weak_ptr<GtkShellWindow>*>(weak); });
}

}  // namespace zev::shell::gtk
