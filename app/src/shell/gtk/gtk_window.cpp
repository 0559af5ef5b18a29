/*
 * Ties one GTK window and its web view to a shared object that the app can drive. Creation has two
 * steps: the constructor stores the description, then attach builds the widgets and connects the
 * signals, whose handlers get a raw pointer to the object. Whichever way the window ends, those
 * handlers are disconnected before the object lets go of its widgets. From then on window_ and
 * view_ are null, and calls such as navigate or show return false. A remembered place, when there
 * is one, takes precedence over the sizes and positions that the description or the page asks for.
 */
#include "shell/gtk/gtk_window.hpp"

#include "core/identity.hpp"
#include "shell/gtk/browser_keys.hpp"
#include "shell/gtk/close_guard.hpp"
#include "shell/gtk/crash_recovery.hpp"
#include "shell/gtk/dark_look.hpp"
#include "shell/gtk/full_screen.hpp"
#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/load_failure.hpp"
#include "shell/gtk/load_progress.hpp"
#include "shell/gtk/local_scheme.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/gtk/menu_focus.hpp"
#include "shell/gtk/notification_clicks.hpp"
#include "shell/gtk/permissions.hpp"
#include "shell/gtk/placement.hpp"
#include "shell/gtk/window_memory.hpp"
#include "shell/gtk/zoom.hpp"

namespace zev::shell::gtk {

namespace {

int logical(double pixels) {
    return static_cast<int>(pixels + 0.5);
}

}  // namespace

std::shared_ptr<GtkShellWindow> GtkShellWindow::create(GtkShellApp& app,
                                                       WindowDescription description,
                                                       WebKitWebView* view) {
    // The shared pointer must own the object before the window is mapped, because on_map takes a
    // weak pointer from it.
    std::shared_ptr<GtkShellWindow> window(new GtkShellWindow(app, std::move(description)));
    window->attach(view);
    return window;
}

GtkShellWindow::GtkShellWindow(GtkShellApp& app, WindowDescription description)
    : app_(app), description_(std::move(description)) {}

// Covers an object that goes while its window is still open; after on_destroy has run, window_ is
// null and nothing is left to do.
GtkShellWindow::~GtkShellWindow() {
    if (!window_) return;
    GtkWindow* window = window_;
    // Disconnecting comes first, while both pointers are still set. Otherwise destroying the
    // window would call on_destroy on an object that is already being destroyed.
    disconnect_signals();
    window_ = nullptr;
    overlay_ = nullptr;
    view_ = {};
    gtk_window_destroy(window);
}

void GtkShellWindow::attach(WebKitWebView* view) {
    // Takes over a floating reference, or adds one to a view that already has an owner; either way
    // view_ holds exactly one reference of its own.
    view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    window_ = GTK_WINDOW(gtk_application_window_new(app_.gtk_application()));
    gtk_widget_add_css_class(GTK_WIDGET(window_), "zev-window");
    paint_dark_until_first_paint(view_.get());
    gtk_window_set_title(window_, description_.title.c_str());
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), app_.has_menubar());
    hide_menu_bar_in_full_screen(GTK_APPLICATION_WINDOW(window_), app_.has_menubar());
    if (app_.has_menubar()) {
        add_window_actions(GTK_APPLICATION_WINDOW(window_), &app_.configuration());
        add_shortcuts(GTK_WIDGET(window_), app_.shortcuts());
        keep_keyboard_off_menu_bar(window_, GTK_WIDGET(view_.get()));
    }
    // Where the operator left the last window of this label wins over the default size.
    place_ = remembered_place(app_.configuration().app_id, description_.label);
    if (place_) {
        restore_size_and_state(window_, *place_);
    } else if (description_.inner_size) {
        // The size is asked of the view, not the window, so the menu bar's height comes on top of
        // it. As a size request it is also a minimum, which on_map replaces once the window is up.
        gtk_widget_set_size_request(GTK_WIDGET(view_.get()),
                                    logical(description_.inner_size->width),
                                    logical(description_.inner_size->height));
    }
    // The view sits in an overlay, where the window's notices and bars go over the page.
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    gtk_overlay_set_child(overlay_, GTK_WIDGET(view_.get()));
    gtk_window_set_child(window_, GTK_WIDGET(overlay_));
    install_browser_keys(window_, view_.get());
    install_zoom(view_.get(), app_.configuration().app_id);
    install_permission_prompts(view_.get());
    present_window_on_notification_click(window_, view_.get());
    // The handlers read place_ and the widgets, so they are connected after these are set. The
    // size restored above therefore does not reach on_default_size.
    connect_signals();
    watch_load_failures(view_.get(), &app_.configuration(), description_.label == kMainLabel);
    recover_from_crashes(view_.get(), &app_.configuration());
    ask_page_before_closing(window_, view_.get());
    show_load_progress(window_, overlay_, view_.get());
}

void GtkShellWindow::connect_signals() {
    g_signal_connect(view_.get(), "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(view_.get(), "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_.get(), "close", G_CALLBACK(on_view_close), this);
    // Only a window opened by a page has a page's request for size and place to deal with.
    if (description_.opener) {
        g_signal_connect(view_.get(), "ready-to-show", G_CALLBACK(on_ready_to_show), this);
        // A driven engine sizes a pop-up to the page's request whenever it gets to it.
        g_signal_connect(window_, "notify::default-width", G_CALLBACK(on_default_size), this);
        g_signal_connect(window_, "notify::default-height", G_CALLBACK(on_default_size), this);
    }
    g_signal_connect(window_, "close-request", G_CALLBACK(on_close_request), this);
    g_signal_connect(window_, "map", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

// Finds the handlers by their data pointer, so it removes just those connected with this object
// and leaves other modules' handlers on the same view and window in place.
void GtkShellWindow::disconnect_signals() {
    if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
}

void GtkShellWindow::close() {
    if (!window_) return;
    // Destroying a window directly emits no close-request, so the place is saved here as well as
    // in on_close_request, and before the window is gone.
    remember_place(app_.configuration().app_id, description_.label, window_);
    gtk_window_destroy(window_);  // on_destroy does the rest
}

gboolean GtkShellWindow::on_close_request(GtkWindow* window, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    remember_place(self->app_.configuration().app_id, self->description_.label, window);
    // FALSE lets the closing go on to the other handlers and then to GTK's default, which destroys
    // the window.
    return FALSE;
}

// True means that the load was handed to the engine, not that it succeeded.
bool GtkShellWindow::navigate(std::string_view url) {
    if (!view_) return false;
    webkit_web_view_load_uri(view_.get(), resolve_address(url).c_str());
    return true;
}

bool GtkShellWindow::evaluate(std::string_view script) {
    if (!view_) return false;
    // The length is passed along, so the script needs no terminator. Without a callback its result
    // and its errors are not reported here.
    webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return true;
}

bool GtkShellWindow::set_title(std::string_view title) {
    if (!window_) return false;
    // The copy supplies the terminating zero that a string view may lack.
    gtk_window_set_title(window_, std::string(title).c_str());
    return true;
}

bool GtkShellWindow::show() {
    if (!window_) return false;
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)))
        gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
    return true;
}

// Presenting a window would also show a hidden one or bring back a minimized one, so both cases
// are turned down before the call.
bool GtkShellWindow::focus() {
    if (!window_ || !gtk_widget_get_visible(GTK_WIDGET(window_))) return false;
    // The surface is null until the window is realized, hence the test before its state is read.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    if (surface && GDK_IS_TOPLEVEL(surface) &&
        (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
        return false;
    gtk_window_present(window_);
    return true;
}

void GtkShellWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    const char* title = webkit_web_view_get_title(view);
    // The document's title goes only to the callback; the window's own title is not changed here.
    if (title && self->description_.on_document_title)
        self->description_.on_document_title(*self, title);
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action,
                                     gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Returning null tells the engine that no window opens for this request.
    if (!self->description_.on_new_window) return nullptr;
    NewWindowRequest request;
    WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
    request.url = webkit_uri_request_get_uri(uri_request);
    // The opener holds a reference to the asking view, which keeps that view alive as long as the
    // request or a copy of the opener exists.
    request.opener = std::make_shared<Opener>(Opener{GObjectPtr<WebKitWebView>::retain(view)});
    NewWindowAnswer answer = self->description_.on_new_window(request);
    // The cast gives null both for an answer without a window and for a window of another kind; a
    // window already closed has no view. In each case the engine gets null.
    auto* window = dynamic_cast<GtkShellWindow*>(answer.window.get());
    return window && window->view_ ? GTK_WIDGET(window->view_.get()) : nullptr;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // FALSE leaves the decision to the engine's default. With drag_drop_handling set, that goes
    // for file navigations too.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        self->description_.drag_drop_handling)
        return FALSE;
    // A file dropped on a page that does not take it shows up as a navigation to the file,
    // of type "other" and without a user gesture. The page keeps its place.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // All four signs must hold together: a click on a file: link, for example, is of type "link
    // clicked" and so passes.
    const bool dropped_file =
        uri && g_str_has_prefix(uri, "file:") &&
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER &&
        !webkit_navigation_action_is_user_gesture(action);
    if (!dropped_file) return FALSE;
    // The decision is made here, so TRUE has to follow to stop the default handler from deciding
    // again.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void GtkShellWindow::on_view_close(WebKitWebView*, gpointer data) {
    // The object may be deleted during this call, so nothing may use it afterwards.
    static_cast<GtkShellWindow*>(data)->close();
}

void GtkShellWindow::on_ready_to_show(WebKitWebView* view, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->place_) return;  // the operator's place wins over the page's request
    // A driven (automation) engine has resized the window to the page's requested size by now.
    self->restore_inner_size();
    if (!self->description_.requested_position) return;
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    // The engine reports an absent position as 0, 0, like a request for the corner itself.
    if (geometry.x || geometry.y)
        move_window(self->window_, Point{1.0 * geometry.x, 1.0 * geometry.y});
}

void GtkShellWindow::on_default_size(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Without automation the operator's own resizing also changes these properties, and it has to
    // be left alone.
    if (self->view_ && webkit_web_view_is_controlled_by_automation(self->view_.get()))
        self->restore_inner_size();  // sets the same size again at most once
}

void GtkShellWindow::restore_inner_size() {
    const auto& size = description_.inner_size;
    if (place_) {  // what the engine did to the size gives way to the operator's size
        gtk_window_set_default_size(window_, place_->width, place_->height);
        return;
    }
    // Adds the difference between window and view to the wanted size. For a wanted 800 by 600, a
    // window of 1000 by 730 and a view of 1000 by 700, the new default is 800 by 630.
    GtkWidget* window = GTK_WIDGET(window_);
    GtkWidget* view = GTK_WIDGET(view_.get());
    if (!size || !gtk_widget_get_width(view)) return;  // not laid out yet: the request holds
    // What the window adds around the view (the menu bar) stays as it is.
    gtk_window_set_default_size(
        window_, logical(size->width) + gtk_widget_get_width(window) - gtk_widget_get_width(view),
        logical(size->height) + gtk_widget_get_height(window) - gtk_widget_get_height(view));
}

// Runs at each mapping, so a window that is hidden and shown again is put in its place again. A
// remembered place without a position falls back to the description's.
void GtkShellWindow::on_map(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->place_ && self->place_->position)
        place_window(self->window_, *self->place_);
    else if (self->description_.position)
        move_window(self->window_, *self->description_.position);
    // Waits until the window has come up at the requested size, then lowers the view's size
    // request to the real minimum, or to -1 for none, so that the operator can make the window
    // smaller.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer weak_data) -> gboolean {
            auto* weak = static_cast<std::weak_ptr<GtkShellWindow>*>(weak_data);
            // The window may be closed or deleted before the idle call runs. The weak pointer
            // covers deletion, and the test of view_ covers an object that outlives its window.
            auto window = weak->lock();
            if (window && window->view_) {
                const auto& minimum = window->description_.min_inner_size;
                gtk_widget_set_size_request(GTK_WIDGET(window->view_.get()),
                                            minimum ? logical(minimum->width) : -1,
                                            minimum ? logical(minimum->height) : -1);
            }
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<GtkShellWindow>(self->weak_from_this()),
        [](gpointer weak) { delete static_cast<std::weak_ptr<GtkShellWindow>*>(weak); });
}

// Runs for every destruction of the window that the destructor did not start, whether from close
// or from GTK itself.
void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Needs view_ and window_ still set, so it comes before they are cleared.
    self->disconnect_signals();
    self->window_ = nullptr;
    self->overlay_ = nullptr;
    // Drops this object's reference to the view; others may still hold theirs.
    self->view_ = {};
    self->app_.forget(self);  // may delete self
}

}  // namespace zev::shell::gtk
