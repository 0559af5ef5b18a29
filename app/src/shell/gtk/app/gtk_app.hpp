// The application on GTK 4 + WebKitGTK 6.0: one GtkApplication, one web context with the
// local scheme, one persistent network session, and the windows by label.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <vector>

#include "shell/gtk/engine/bridge.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/window/gtk_window.hpp"
#include "shell/startup.hpp"

namespace zev::shell::gtk {

class GtkShellApp : public RunnableApp {
  public:
    static Result<std::unique_ptr<RunnableApp>> create(const Configuration& configuration,
                                                       const Builder& builder);
    ~GtkShellApp() override;

    Result<WindowRef> create_window(WindowDescription description) override;
    WindowRef window(std::string_view label) override;
    PostToUi poster() const override;
    void exit(int status) override;
    void name_server(std::string_view base_url, std::string_view nickname) override;
    void set_menu(Menu menu) override;
    int run(std::function<void()> on_ready) override;

    GtkApplication* gtk_application() const { return application_.get(); }
    bool has_menubar() const { return !menu_.submenus.empty(); }
    GListModel* shortcuts() const { return shortcuts_.get(); }
    const Configuration& configuration() const { return configuration_; }
    void forget(GtkShellWindow* window);
    // The main window's page goes to `uri` in a new main window, with a web view and a web
    // context (and so a web process) of its own; the old main window closes.
    void open_in_new_main_window(std::string uri);

  private:
    GtkShellApp(const Configuration& configuration, const Builder& builder);
    // A web context with the local scheme, the page languages and spell checking.
    GObjectPtr<WebKitWebContext> new_context() const;
    WebKitWebView* new_view(const WindowDescription& description);
    WebKitUserContentManager* content_manager(const std::vector<UserScript>& scripts);
    void close_all();
    // File › Exit: every window's page is asked in turn before any window closes; a page the
    // operator stays on keeps every window open.
    void exit_when_all_agree();
    void ask_to_leave(const std::shared_ptr<std::vector<std::weak_ptr<GtkShellWindow>>>& asked,
                      size_t next);
    // Only the default main context: no state of the app, so late workers may call it.
    static void post_to_main_loop(std::function<void()> task);
    void present_newest();

    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static gboolean on_quit_signal(gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self);
    static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

    Configuration configuration_;
    CommandHandler commands_;
    BridgeTarget bridge_;
    Menu menu_;
    GObjectPtr<GMenuModel> menu_model_;
    GObjectPtr<GListModel> shortcuts_;
    std::function<void(std::string_view)> on_menu_item_;
    std::function<void()> on_quit_item_;
    GObjectPtr<GtkApplication> application_;
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitNetworkSession> session_;
    GObjectPtr<WebKitSettings> settings_;
    std::map<std::string, GObjectPtr<WebKitUserContentManager>> content_managers_;
    std::vector<std::shared_ptr<GtkShellWindow>> windows_;
    std::function<void()> on_ready_;
    bool activated_ = false;
    bool dressed_ = false;  // the icon and the dark look, installed with the first window
    bool automation_view_given_ = false;
    std::optional<int> exit_status_;
};

}  // namespace zev::shell::gtk
