// A GTK window holding one WebKit web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <optional>

#include "core/window_places.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/window/screen_fit.hpp"
#include "shell/gtk/window/touch_watch.hpp"
#include "shell/shell.hpp"

namespace zev::shell {

// The web view that asked for a new window; the new view must be related to it.
struct Opener {
    gtk::GObjectPtr<WebKitWebView> view;
};

}  // namespace zev::shell

namespace zev::shell::gtk {

class GtkShellApp;

class GtkShellWindow : public Window, public std::enable_shared_from_this<GtkShellWindow> {
  public:
    // Makes the window and its web view, shows it, and starts loading its first address
    // (unless the view belongs to an opener, which then loads the requested page into it).
    static std::shared_ptr<GtkShellWindow> create(GtkShellApp& app, WindowDescription description,
                                                  WebKitWebView* view);

    ~GtkShellWindow() override;

    const std::string& label() const override { return description_.label; }
    bool navigate(std::string_view url) override;
    bool leave_to(std::string_view url) override;
    bool reload() override;
    bool evaluate(std::string_view script) override;
    bool set_title(std::string_view title) override;
    bool show() override;
    bool focus() override;
    bool is_open() const override { return window_ != nullptr; }

    WebKitWebView* view() const { return view_.get(); }
    const WindowDescription& description() const { return description_; }
    GtkWindow* gtk_window() const { return window_; }
    // Holds the view; widgets added to it as overlays are drawn over the page.
    GtkOverlay* overlay() const { return overlay_; }
    // Destroys the GTK window; the app forgets it.
    void close();
    // An empty window that has shown its first web address takes the label of that address.
    void take_label_of(std::string_view uri);
    // Before the window is first shown: shrinks the inner size it was given to fit the screen.
    // Realises the window.
    void fit_to_screen();

  private:
    GtkShellWindow(GtkShellApp& app, WindowDescription description);
    void attach(WebKitWebView* view);
    void connect_signals();
    void disconnect_signals();
    // Takes the position of the page's request, when the request gives features.
    void take_requested_geometry();
    // Gives the view its inner size again, after the engine resized the window.
    void restore_inner_size();
    bool may_navigate(WebKitNavigationAction* action, std::string_view uri) const;
    // Writes down the window's place, once the operator has touched it.
    void remember();
    // Shrinks the window where the window manager's frame takes it off the work area.
    void fit_into_frame();
    // Shrinks the window again whenever its size or frame takes it off the work area: GTK may
    // give a window that is being laid out for the first time back the size it computed before.
    void watch_fit();
    void keep_within_work_area(int width, int height);

    static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
    static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_view_close(WebKitWebView* view, gpointer self);
    static void on_requested_geometry(WebKitWindowProperties* properties, GParamSpec*,
                                      gpointer self);
    static void on_ready_to_show(WebKitWebView* view, gpointer self);
    static void on_default_size(GObject* window, GParamSpec*, gpointer self);
    static gboolean on_close_request(GtkWindow* window, gpointer self);
    static void on_map(GtkWidget* widget, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);

    GtkShellApp& app_;
    WindowDescription description_;
    GtkWindow* window_ = nullptr;
    GtkOverlay* overlay_ = nullptr;     // owned by the window
    std::optional<WindowPlace> place_;  // where the operator left the last window of the label
    TouchWatch touch_;
    // Held so that it outlives the GTK window's teardown, where its handlers are disconnected.
    GObjectPtr<WebKitWebView> view_;
    // The inner size, as far as the work area leaves room for it.
    PixelSize inner_size_;
    // How many more times the window is shrunk back into the work area: it never fights GTK or
    // the window manager for ever, and not at all once it has been full screen or maximised.
    int fits_left_ = 8;
    // Where the opener's page asked the window to be, once the engine has reported it.
    std::optional<Point> requested_position_;
};

}  // namespace zev::shell::gtk
