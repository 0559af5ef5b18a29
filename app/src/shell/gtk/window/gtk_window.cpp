/*
 * Builds a top-level window around one web view, attaches the page and window features to the
 * pair, and turns the shell's requests into calls on them. Setup runs once in a fixed order, then
 * signal handlers that carry this object as their data do the work. The end comes from either
 * side: GTK destroys the window and the app is told to forget this object, or this object is
 * deleted first and takes the GTK window with it. Both ways disconnect the handlers before
 * clearing the pointers, and requests that arrive once the pointers are cleared answer false.
 */
#include "shell/gtk/window/gtk_window.hpp"
#include "shell/gtk/engine/spell_checking.hpp"

#include "core/identity.hpp"
#include "shell/gtk/app/gtk_app.hpp"
#include "shell/gtk/boxes/dark_look.hpp"
#include "shell/gtk/engine/drop_finish.hpp"
#include "shell/gtk/engine/key_translation.hpp"
#include "shell/gtk/engine/local_scheme.hpp"
#include "shell/gtk/page/crash_recovery.hpp"
#include "shell/gtk/page/hang_watch.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/page/load_failure.hpp"
#include "shell/gtk/page/load_progress.hpp"
#include "shell/gtk/page/login_dialog.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/page_origin.hpp"
#include "shell/gtk/page/page_pace.hpp"
#include "shell/gtk/page/permissions.hpp"
#include "shell/gtk/page/printing.hpp"
#include "shell/gtk/page/script_dialogs.hpp"
#include "shell/gtk/page/shared_process.hpp"
#include "shell/gtk/window/blank_window.hpp"
#include "shell/gtk/window/browser_keys.hpp"
#include "shell/gtk/window/busy_keys.hpp"
#include "shell/gtk/window/close_guard.hpp"
#include "shell/gtk/window/full_screen.hpp"
#include "shell/gtk/window/menu_bar.hpp"
#include "shell/gtk/window/menu_focus.hpp"
#include "shell/gtk/window/notification_clicks.hpp"
#include "shell/gtk/window/screen_fit.hpp"
#include "shell/gtk/window/window_activation.hpp"
#include "shell/gtk/window/window_memory.hpp"
#include "shell/gtk/window/zoom.hpp"

namespace zev::shell::gtk {

std::shared_ptr<GtkShellWindow> GtkShellWindow::create(GtkShellApp& app,
                                                       WindowDescription description,
                                                       WebKitWebView* view) {
    // The shared pointer has to exist before attach runs, because attach hands out
    // weak_from_this(), which would still be empty inside the constructor.
    std::shared_ptr<GtkShellWindow> window(new GtkShellWindow(app, std::move(description)));
    window->attach(view);
    return window;
}

GtkShellWindow::GtkShellWindow(GtkShellApp& app, WindowDescription description)
    : app_(app), description_(std::move(description)) {}

GtkShellWindow::~GtkShellWindow() {
    // Already null when GTK destroyed the window first: on_destroy has then done the cleanup, and
    // the window must not be destroyed twice.
    if (!window_) return;
    GtkWindow* window = window_;
    // Must come before the destroy below: on_destroy would otherwise run on an object that is
    // being deleted and call the app's forget for it. It also needs window_ and view_ still set.
    disconnect_signals();
    window_ = nullptr;
    overlay_ = nullptr;
    view_ = {};
    gtk_window_destroy(window);
}

void GtkShellWindow::attach(WebKitWebView* view) {
    // A new widget starts with a floating reference; sinking it here gives this object a reference
    // of its own, so the view does not die with the overlay that holds it.
    view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
    window_ = GTK_WINDOW(gtk_application_window_new(app_.gtk_application()));
    gtk_widget_add_css_class(GTK_WIDGET(window_), "zev-window");
    paint_dark_until_first_paint(view_.get());
    gtk_window_set_title(window_, description_.title.c_str());
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), app_.has_menubar());
    if (app_.has_menubar()) {
        add_window_actions(GTK_APPLICATION_WINDOW(window_), &app_.configuration());
        add_shortcuts(GTK_WIDGET(window_), app_.shortcuts());
        keep_keyboard_off_menu_bar(window_, GTK_WIDGET(view_.get()));
        open_menu_bar_after_page(window_);
    }
    // Where the operator left the last window of this label wins over the default size.
    place_ = remembered_place(app_.configuration().app_id, description_.label);
    // A remembered place also makes remember() save this window at its end, even when the operator
    // did not touch it this time.
    if (place_) restore_size_and_state(window_, *place_);
    touch_.watch(window_);
    // The callback holds a weak pointer, so it neither keeps this object alive nor reaches it
    // after its deletion.
    on_frame_changed(window_, [weak = weak_from_this()] {  // placed by the window manager now
        if (auto window = weak.lock()) window->touch_.settle(window->window_);
    });
    // The view sits in an overlay, where the window's notices and bars go over the page.
    overlay_ = GTK_OVERLAY(gtk_overlay_new());
    gtk_overlay_set_child(overlay_, GTK_WIDGET(view_.get()));
    gtk_window_set_child(window_, GTK_WIDGET(overlay_));
    // The record of what the page does comes first: the features below read it.
    keep_page_activity(view_.get());
    watch_full_screen(GTK_APPLICATION_WINDOW(window_), view_.get(), overlay_, app_.has_menubar());
    finish_drops_for_engine(window_);
    turn_off_stray_key_bindings(view_.get());
    install_browser_keys(window_, view_.get());
    install_zoom(view_.get(), app_.configuration().app_id);
    install_permission_prompts(view_.get());
    watch_operator_input(view_.get());
    install_script_dialogs(view_.get());
    install_printing(view_.get());
    install_login_dialog(view_.get());
    load_dictionary_on_first_edit(view_.get());
    watch_for_hangs(view_.get());
    act_on_keys_of_busy_pages(window_, view_.get(), app_.shortcuts());
    present_window_on_notification_click(window_, view_.get());
    connect_signals();
    // Needed only while the label still depends on the first address; take_label_of ends that
    // state.
    if (description_.label_of_address) watch_blank_window(view_.get(), weak_from_this());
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
    // These handlers are for windows that a page opened; a window without an opener does not get
    // them.
    if (description_.opener) {
        if (description_.requested_position) take_requested_geometry();
        g_signal_connect(view_.get(), "ready-to-show", G_CALLBACK(on_ready_to_show), this);
        // A driven engine sizes a pop-up to the page's request whenever it gets to it.
        g_signal_connect(window_, "notify::default-width", G_CALLBACK(on_default_size), this);
        g_signal_connect(window_, "notify::default-height", G_CALLBACK(on_default_size), this);
    }
    g_signal_connect(window_, "close-request", G_CALLBACK(on_close_request), this);
    g_signal_connect(window_, "map", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

void GtkShellWindow::disconnect_signals() {
    if (view_) {
        // Matching by data removes the handlers connected with this object as their data and
        // leaves those the features connected with data of their own.
        g_signal_handlers_disconnect_by_data(view_.get(), this);
        // The window properties are an object of their own, so disconnecting from the view does
        // not cover them.
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_window_properties(view_.get()),
                                             this);
    }
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
    // Handlers that carry touch_ as their data are not matched by the call above, and touch_ is a
    // member that goes away with this object.
    if (window_) g_signal_handlers_disconnect_by_data(window_, &touch_);
}

void GtkShellWindow::take_label_of(std::string_view uri) {
    // Known by this address from now on, beside a window of the same label if there is one.
    if (description_.label_of_address) description_.label = description_.label_of_address(uri);
    // Clearing the function makes this a one-time step: a second call finds none and leaves the
    // label as it is.
    description_.label_of_address = nullptr;
}

void GtkShellWindow::close() {
    if (!window_) return;
    // Saved here because gtk_window_destroy does not emit "close-request", so on_close_request
    // would not run, and the window must still exist to be measured.
    remember();
    // This object may be gone when the call returns, since on_destroy ends in the app's forget;
    // touch no member after it.
    gtk_window_destroy(window_);  // on_destroy does the rest
}

void GtkShellWindow::remember() {
    // Only a window that the operator touched, or one of a label he placed before, is kept.
    if (place_ || touch_.touched(window_))
        remember_place(app_.configuration().app_id, description_.label, window_);
}

gboolean GtkShellWindow::on_close_request(GtkWindow*, gpointer data) {
    static_cast<GtkShellWindow*>(data)->remember();
    // FALSE lets the close go on: unless another handler stops it, GTK destroys the window and
    // on_destroy follows.
    return FALSE;
}

bool GtkShellWindow::navigate(std::string_view url) {
    if (!view_) return false;
    // Loads at once, without going through leave_page as leave_to and reload do.
    webkit_web_view_load_uri(view_.get(), resolve_address(url).c_str());
    return true;
}

bool GtkShellWindow::leave_to(std::string_view url) {
    if (!view_) return false;
    // The load may run after this call has returned, so the closure keeps its own reference to the
    // view and its own copy of the address rather than the caller's text.
    leave_page(view_.get(), [view = view_, address = resolve_address(url)] {
        webkit_web_view_load_uri(view.get(), address.c_str());
    });
    return true;
}

bool GtkShellWindow::reload() {
    if (!view_) return false;
    leave_page(view_.get(), [view = view_] { webkit_web_view_reload(view.get()); });
    return true;
}

bool GtkShellWindow::evaluate(std::string_view script) {
    if (!view_) return false;
    // The length is passed because a string_view need not end in a zero byte. With no callback,
    // the script's result and errors are dropped: true means only that the script was handed over.
    webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return true;
}

bool GtkShellWindow::set_title(std::string_view title) {
    if (!window_) return false;
    // Copied into a string because GTK expects text that ends in a zero byte.
    gtk_window_set_title(window_, std::string(title).c_str());
    return true;
}

bool GtkShellWindow::show() {
    if (!window_) return false;
    if (!gtk_widget_get_visible(GTK_WIDGET(window_)))
        gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
    return true;
}

bool GtkShellWindow::focus() {
    // A hidden window is not brought up by a request for focus; show() has to come first.
    if (!window_ || !gtk_widget_get_visible(GTK_WIDGET(window_))) return false;
    // A minimised window stays so. Only X11 reports the state: Wayland has none to read, and
    // there the window is presented.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    // The state is a set of flags, so the minimised bit is tested alone: a window both maximised
    // and minimised still counts as minimised. Without a surface there is no state to read and the
    // window is presented.
    if (surface && GDK_IS_TOPLEVEL(surface) &&
        (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
        return false;
    present_window(window_);
    return true;
}

void GtkShellWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    const char* title = webkit_web_view_get_title(view);
    if (title && self->description_.on_document_title)
        self->description_.on_document_title(*self, title);
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action,
                                     gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Returning null tells WebKit that no window is made for the request.
    if (!self->description_.on_new_window) return nullptr;
    NewWindowRequest request;
    // The gesture is read now and kept as a value, because the action belongs to this signal; the
    // admission itself is decided only if the receiver calls the function.
    request.admit_new_window = [view, gesture = webkit_navigation_action_is_user_gesture(action)] {
        return admit_window_request(view, gesture);
    };
    WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
    request.url = webkit_uri_request_get_uri(uri_request);
    request.opener = std::make_shared<Opener>(Opener{GObjectPtr<WebKitWebView>::retain(view)});
    NewWindowAnswer answer = self->description_.on_new_window(request);
    // Gives null both for an answer without a window and for a window of another kind. A window
    // that has already lost its view is refused as well.
    auto* window = dynamic_cast<GtkShellWindow*>(answer.window.get());
    const bool created = window && window->view_;
    // Called for a refusal too, with null in place of the new view.
    hand_input_to_window(view, created ? window->view_.get() : nullptr);
    if (!created) return nullptr;
    inherit_origin(window->view_.get(), view);
    // WebKit loads the requested page into the returned view itself, so nothing is loaded here.
    return GTK_WIDGET(window->view_.get());
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Other decisions, such as those on responses and new windows, are left to WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without an address is checked as an empty one, and the process test further down
    // is skipped for it.
    if (!self->may_navigate(action, uri ? uri : "")) {
        // TRUE alone only says that the decision was handled; the ignore call is what stops the
        // load.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // A server opened from the chooser shares no process with another server's pop-ups. (A
    // driven engine keeps every page in its process anyway, and drives the main view.)
    if (self->description_.label == kMainLabel && uri && !self->app_.configuration().automation &&
        needs_process_of_its_own(self->view_.get(), uri)) {
        // The load is dropped in this view and its address goes to a new main window, so the page
        // that is open here stays.
        webkit_policy_decision_ignore(decision);
        self->app_.open_in_new_main_window(uri);
        return TRUE;
    }
    return FALSE;
}

bool GtkShellWindow::may_navigate(WebKitNavigationAction* action, std::string_view uri) const {
    // The app's own pages, which may call the host, live in the main window only.
    if (description_.label != kMainLabel && is_local_address(uri)) return false;
    // Comes after the rule on local pages, so that rule holds with drag and drop handling on as
    // well; only the file test is skipped.
    if (description_.drag_drop_handling) return true;
    // A file dropped on a page that does not take it shows up as a navigation to the file,
    // of type "other" and without a user gesture. The page keeps its place.
    const bool dropped_file =
        uri.starts_with("file:") &&
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER &&
        !webkit_navigation_action_is_user_gesture(action);
    return !dropped_file;
}

void GtkShellWindow::on_view_close(WebKitWebView* view, gpointer data) {
    // The page agreed to be left for the operator's request; otherwise it closed itself.
    if (!finish_leaving(view)) static_cast<GtkShellWindow*>(data)->close();
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Has to run while window_ and view_ are still set, since it finds the handlers through them.
    self->disconnect_signals();
    // From here is_open() is false, and a later destructor returns at once.
    self->window_ = nullptr;
    self->overlay_ = nullptr;
    self->view_ = {};
    self->app_.forget(self);  // may delete self
}

}  // namespace zev::shell::gtk
