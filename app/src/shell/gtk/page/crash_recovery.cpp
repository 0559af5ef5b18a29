#include "shell/gtk/page/crash_recovery.hpp"

#include <chrono>
#include <optional>

#include "shell/gtk/boxes/notice_view.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/shared_process.hpp"

namespace zev::shell::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// An end within this time after the last one is not reloaded by itself.
constexpr auto kCrashAgain = std::chrono::seconds(60);

struct CrashWatch {
    const Configuration* configuration;
    std::optional<Clock::time_point> last_crash;
};

struct PendingNotice {
    GObjectPtr<WebKitWebView> view;
    const Configuration* configuration;
    Notice notice;
};

// The engine starts the new web process for the notice; from inside the signal of the old
// one's end it may not have let go of it yet.
gboolean show_pending(gpointer data) {
    const auto& pending = *static_cast<PendingNotice*>(data);
    // A window closed in the meantime needs no new web process.
    if (gtk_widget_get_parent(GTK_WIDGET(pending.view.get())))
        show_notice(pending.view.get(), *pending.configuration, pending.notice);
    return G_SOURCE_REMOVE;
}

void show_later(WebKitWebView* view, const Configuration* configuration, Notice notice) {
    auto* pending = new PendingNotice{GObjectPtr<WebKitWebView>::retain(view), configuration,
                                      std::move(notice)};
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, show_pending, pending,
                    [](gpointer p) { delete static_cast<PendingNotice*>(p); });
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& watch = *static_cast<CrashWatch*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        // The view's own request goes on (a reload, a closing); a view that shared the
        // process with it has lost its page, and says so.
        if (!take_ended_for_itself(view))
            show_later(view, watch.configuration, shared_end_notice(uri ? uri : ""));
        return;
    }
    const auto now = Clock::now();
    const bool reload = page_activity(view).may_reload_by_itself() &&
                        (!watch.last_crash || now - *watch.last_crash > kCrashAgain);
    watch.last_crash = now;
    show_later(view, watch.configuration, crash_notice(uri ? uri : "", reload));
}

}  // namespace

void recover_from_crashes(WebKitWebView* view, const Configuration* configuration) {
    auto* watch = new CrashWatch{configuration, std::nullopt};
    g_object_set_data_full(G_OBJECT(view), "zev-crash-watch", watch,
                           [](gpointer data) { delete static_cast<CrashWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), watch);
}

}  // namespace zev::shell::gtk
