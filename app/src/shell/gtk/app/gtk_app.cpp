#include "shell/gtk/app/gtk_app.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "core/identity.hpp"
#include "shell/gtk/app/app_icon.hpp"
#include "shell/gtk/app/heap_trim.hpp"
#include "shell/gtk/app/wayland_display.hpp"
#include "shell/gtk/boxes/dark_look.hpp"
#include "shell/gtk/boxes/find_marks.hpp"
#include "shell/gtk/engine/chooser_storage.hpp"
#include "shell/gtk/engine/local_scheme.hpp"
#include "shell/gtk/engine/page_cache.hpp"
#include "shell/gtk/engine/page_channel.hpp"
#include "shell/gtk/engine/page_languages.hpp"
#include "shell/gtk/engine/spell_checking.hpp"
#include "shell/gtk/engine/user_folders.hpp"
#include "shell/gtk/engine/user_scripts.hpp"
#include "shell/gtk/page/downloads.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/page/server_nicknames.hpp"
#include "shell/gtk/page/shared_process.hpp"
#include "shell/gtk/window/browser_keys.hpp"
#include "shell/gtk/window/full_screen.hpp"
#include "shell/gtk/window/menu_bar.hpp"
#include "shell/gtk/window/window_activation.hpp"

namespace zev::shell::gtk {

namespace {

std::string profile_folder(const char* base, const std::string& app_id) {
    g_autofree char* path = g_build_filename(base, app_id.c_str(), nullptr);
    return path;
}

// One content manager serves every view with the same scripts, so related views share it (the
// engine gives a pop-up's documents its opener's manager whatever the view was given).
std::string scripts_key(const std::vector<UserScript>& scripts) {
    // The letter keeps a script for the top frame apart from the same script for all frames, and
    // the zero byte ends each source, so two short scripts cannot give the key of one long script.
    std::string key;
    for (const auto& script : scripts) {
        key += script.top_frame_only ? 'T' : 'A';
        key += script.source;
        key += '\0';
    }
    return key;
}

// What the app may ask of a page, through the view's channel.
const std::vector<PageOperation>& page_operations() {
    static const std::vector<PageOperation> operations = {kHasOpener, kMarkMatches,
                                                          kLeavePageFullScreen};
    return operations;
}

}  // namespace

Result<std::unique_ptr<RunnableApp>> GtkShellApp::create(const Configuration& configuration,
                                                         const Builder& builder) {
    // Before GTK opens the display: the engine's processes inherit the address from here.
    if (Status display = apply_wayland_display(); !display) return display.error();
    if (!gtk_init_check()) return Error{"não foi possível abrir a tela"};
    take_launch_token();
    return std::unique_ptr<RunnableApp>(new GtkShellApp(configuration, builder));
}

GtkShellApp::GtkShellApp(const Configuration& configuration, const Builder& builder)
    : configuration_(configuration),
      commands_(builder.commands),
      bridge_{this, &configuration_, &commands_} {
    const GApplicationFlags flags =
        configuration_.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    application_ = GObjectPtr<GtkApplication>::adopt(
        gtk_application_new(configuration_.app_id.c_str(), flags));
    on_menu_item_ = [this, handler = builder.on_menu_event](std::string_view id) {
        if (handler) handler(*this, id);
    };
    on_quit_item_ = [this] { exit_when_all_agree(); };
    add_app_actions(application_.get(), &on_menu_item_, &on_quit_item_);

    context_ = new_context();
    if (configuration_.automation) {
        webkit_web_context_set_automation_allowed(context_.get(), TRUE);
        g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started),
                         this);
        install_downloads(webkit_web_context_get_network_session_for_automation(context_.get()));
    }

    const std::string data = profile_folder(g_get_user_data_dir(), configuration_.app_id);
    const std::string cache = profile_folder(g_get_user_cache_dir(), configuration_.app_id);
    session_ = GObjectPtr<WebKitNetworkSession>::adopt(
        webkit_network_session_new(data.c_str(), cache.c_str()));
    install_downloads(session_.get());

    settings_ = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), TRUE);
}

GtkShellApp::~GtkShellApp() {
    // The windows go first, while the context, session and settings that their views use are still
    // held.
    windows_.clear();
    // The handler carries `this` as a raw pointer, which must not remain on a context that
    // something else may still hold.
    if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
}

Result<WindowRef> GtkShellApp::create_window(WindowDescription description) {
    // A label belongs to one open window at a time. An empty label is let through, because such a
    // window is labelled only once its page goes somewhere.
    if (!description.label.empty() && window(description.label))
        return Error{"a window labelled \"" + description.label + "\" already exists"};
    if (!activated_) return Error{"the application is not running"};
    const bool related = description.opener && description.opener->view;
    // Copied now, because the description is moved into the window before the address is used.
    const std::string url = description.url;
    WebKitWebView* view = new_view(description);
    join_web_process(view, related ? description.opener->view.get() : nullptr);
    auto window = GtkShellWindow::create(*this, std::move(description), view);
    windows_.push_back(window);
    // For a related view the engine itself loads the address that the opener asked for.
    if (!related) window->navigate(url);
    // The engine starts its web process in the first navigation; GTK's own start-up work
    // (theme, icons, the first window's size) runs meanwhile, and before the first paint.
    if (!dressed_) {
        dressed_ = true;
        install_app_icon(configuration_.app_id);
        use_dark_look(kRoleKey);
    }
    window->fit_to_screen();
    watch_painting(window->gtk_window());
    gtk_window_present(window->gtk_window());
    return WindowRef(window);
}

WindowRef GtkShellApp::window(std::string_view label) {
    // A closed window that is still listed is passed over, so its label counts as free again.
    for (const auto& window : windows_)
        if (window->is_open() && window->label() == label) return window;
    return nullptr;
}

PostToUi GtkShellApp::poster() const {
    return post_to_main_loop;
}

void GtkShellApp::post_to_main_loop(std::function<void()> task) {
    // May be called from any thread; the task runs on the main loop. The default priority puts it
    // level with ordinary events, where an idle source would normally wait behind them. The source
    // owns the copied task and deletes it when the source is destroyed, whether or not it ran.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            // An exception must not unwind through GLib's C frames.
            try {
                (*static_cast<std::function<void()>*>(data))();
            } catch (...) {
                // A task that throws is dropped; the loop goes on.
            }
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkShellApp::name_server(std::string_view base_url, std::string_view nickname) {
    remember_server_nickname(base_url, nickname);
}

void GtkShellApp::exit(int status) {
    // g_application_quit takes no status, so the value is kept here and run() prefers it to the
    // loop's own.
    exit_status_ = status;
    close_all();
    g_application_quit(G_APPLICATION(application_.get()));
}

void GtkShellApp::set_menu(Menu menu) {
    // on_startup hands GTK the model that is set by then, so the menu has to be set before run()
    // for the menu bar to appear.
    menu_ = std::move(menu);
    menu_model_ = menu_model(menu_);
    shortcuts_ = menu_shortcuts(menu_);
}

int GtkShellApp::run(std::function<void()> on_ready) {
    on_ready_ = std::move(on_ready);
    GApplication* application = G_APPLICATION(application_.get());
    g_signal_connect(application, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), this);
    // GLib delivers these signals through the main loop, so the handler may close windows, which a
    // plain signal handler could not do safely.
    const guint sources[] = {g_unix_signal_add(SIGTERM, on_quit_signal, this),
                             g_unix_signal_add(SIGINT, on_quit_signal, this)};

    // The app takes no options of its own from GApplication.
    std::string name(kExecutableName);
    char* argv[] = {name.data(), nullptr};
    const int status = g_application_run(application, 1, argv);

    // Both sources and the signal handlers hold `this`, so they are removed before run() returns.
    for (guint source : sources)
        g_source_remove(source);
    g_signal_handlers_disconnect_by_data(application, this);
    return exit_status_.value_or(status);
}

void GtkShellApp::forget(GtkShellWindow* window) {
    // Drops the list's reference, which destroys the window when nothing else holds it.
    std::erase_if(windows_, [window](const auto& held) { return held.get() == window; });
}

WebKitWebView* GtkShellApp::new_view(const WindowDescription& description) {
    WebKitUserContentManager* manager = content_manager(description.init_scripts);
    WebKitWebView* view = nullptr;
    if (description.opener && description.opener->view) {
        // A related view with settings other than its opener's loses its page when the opener
        // changes process.
        WebKitWebView* opener = description.opener->view.get();
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener,
                                            "user-content-manager", manager, "settings",
                                            webkit_web_view_get_settings(opener), nullptr));
    } else {
        const bool controlled = configuration_.automation;
        WebKitNetworkSession* session =
            controlled ? webkit_web_context_get_network_session_for_automation(context_.get())
                       : nullptr;
        // The main view shows the app's own pages too: it keeps them out of the page cache by
        // settings of its own.
        const GObjectPtr<WebKitSettings> settings = copy_settings(settings_.get());
        view = WEBKIT_WEB_VIEW(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "network-session",
            session ? session : session_.get(), "user-content-manager", manager, "settings",
            settings.get(), "is-controlled-by-automation", controlled, nullptr));
        keep_local_pages_out_of_page_cache(view);
    }
    open_page_channel(view);
    return view;
}

WebKitUserContentManager* GtkShellApp::content_manager(const std::vector<UserScript>& scripts) {
    auto& manager = content_managers_[scripts_key(scripts)];
    if (manager) return manager.get();
    manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    install_bridge(manager.get(), &bridge_);
    install_page_channel(manager.get(), page_operations());
    install_history_keys(manager.get());
    for (const auto& source : scripts) {
        add_document_start_script(manager.get(), source.source,
                                  source.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                        : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    }
    return manager.get();
}

GObjectPtr<WebKitWebContext> GtkShellApp::new_context() const {
    auto context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
    register_local_scheme(context.get(), &configuration_);
    set_page_languages(context.get());
    use_spell_checking(context.get());
    return context;
}

void GtkShellApp::open_in_new_main_window(std::string uri) {
    // After the engine's decision on the old view's navigation, which this replaces.
    post_to_main_loop([this, uri = std::move(uri)] {
        auto* main = dynamic_cast<GtkShellWindow*>(window(kMainLabel).get());
        if (!main) return;
        WindowDescription description = main->description();
        description.url = uri;
        description.opener = nullptr;
        main->close();  // its place goes to the new window
        // The engine keeps the pages of one site in one process of a context, whatever views
        // show them: the new page gets a context of its own, with the same network session
        // (cookies and storage). The old context lives on with the pop-ups that use it.
        context_ = new_context();
        (void)create_window(std::move(description));
    });
}

void GtkShellApp::close_all() {
    // A copy, so that a window calling forget() while it closes cannot disturb the loop, and each
    // window lives until the loop ends.
    const auto windows = windows_;
    for (const auto& window : windows)
        window->close();
}

void GtkShellApp::exit_when_all_agree() {
    auto asked = std::make_shared<std::vector<std::weak_ptr<GtkShellWindow>>>();
    for (const auto& window : windows_)
        if (window->is_open() && window->view()) asked->push_back(window);
    ask_to_leave(asked, 0);
}

void GtkShellApp::ask_to_leave(
    const std::shared_ptr<std::vector<std::weak_ptr<GtkShellWindow>>>& asked, size_t next) {
    std::shared_ptr<GtkShellWindow> window;
    for (; next < asked->size() && !window; ++next) {
        window = (*asked)[next].lock();
        if (window && (!window->is_open() || !window->view())) window = nullptr;
    }
    if (!window) {
        exit(0);  // every page agreed: the windows close without asking again
        return;
    }
    // Staying on a page drops the request, and with it the questions after this one: every
    // window stays open.
    leave_page(window->view(), [this, asked, next] { ask_to_leave(asked, next); });
}

void GtkShellApp::present_newest() {
    WindowRef main = window(kMainLabel);
    // create_window appends, so the last entry is the newest window.
    if (!main && !windows_.empty()) main = windows_.back();
    // The cast of a null pointer gives null, so the test below also covers having no window at
    // all.
    auto* window = dynamic_cast<GtkShellWindow*>(main.get());
    if (!window || !window->is_open()) return;
    GtkWindow* gtk_window = window->gtk_window();
    present_window(gtk_window, GDK_CURRENT_TIME,
                   activation_token(gtk_widget_get_display(GTK_WIDGET(gtk_window))));
}

void GtkShellApp::on_startup(GApplication*, gpointer data) {
    // GTK takes a menu bar only from a registered application.
    auto* self = static_cast<GtkShellApp*>(data);
    // Only the first instance gets here, before any page: the engine has not opened the
    // storage yet.
    keep_local_storage(data_profile(self->configuration_.app_id), kLocalOrigin);
    if (self->menu_model_)
        gtk_application_set_menubar(self->application_.get(), self->menu_model_.get());
}

void GtkShellApp::on_activate(GApplication*, gpointer data) {
    auto* self = static_cast<GtkShellApp*>(data);
    // A second start of the app: it shows the main window, or opens it again (the setup
    // hook) when the operator closed it while pop-ups stayed open.
    if (self->activated_ && self->window(kMainLabel)) {
        self->present_newest();
        return;
    }
    // Set before the hook, because create_window refuses while this is false.
    self->activated_ = true;
    if (self->on_ready_) self->on_ready_();
}

gboolean GtkShellApp::on_quit_signal(gpointer data) {
    // As if the last window had been closed: the web views go away in order and the engine
    // writes out what the pages stored.
    static_cast<GtkShellApp*>(data)->exit(0);
    // The source stays installed because run() removes it by its id afterwards.
    return G_SOURCE_CONTINUE;
}

void GtkShellApp::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer data) {
    auto* self = static_cast<GtkShellApp*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(kExecutableName).c_str());
    // Parts that the version text lacks stay 0: "2.5" is reported as 2.5.0.
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(self->configuration_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
}

WebKitWebView* GtkShellApp::on_automation_view(WebKitAutomationSession*, gpointer data) {
    // The driver's first browsing context is the main window; it makes no windows of its own.
    auto* self = static_cast<GtkShellApp*>(data);
    if (self->automation_view_given_) return nullptr;
    auto* main = dynamic_cast<GtkShellWindow*>(self->window(kMainLabel).get());
    // The flag is still unset here, so a later request can get the main window once it exists.
    if (!main) return nullptr;
    self->automation_view_given_ = true;
    return main->view();
}

}  // namespace zev::shell::gtk
