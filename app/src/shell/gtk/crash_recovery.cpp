/*
 * Shows a notice in a view whose web process has ended and decides whether that notice may reload
 * the page by itself. The decision rests on a per-view record of the last such end, created when
 * the view is set up and freed with it.
 */
#include "shell/gtk/crash_recovery.hpp"

#include <chrono>
#include <optional>

#include "shell/gtk/notice_view.hpp"

namespace zev::shell::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// An end within this time after the last one is not reloaded by itself.
constexpr auto kCrashAgain = std::chrono::seconds(60);

struct CrashWatch {
    const Configuration* configuration;
    std::optional<Clock::time_point> last_crash;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto& watch = *static_cast<CrashWatch*>(data);
    const auto now = Clock::now();
    // Measured from the latest end, not the last reload: with ends at 0, 40 and 90 seconds only
    // the first reloads, as 90 is just 50 after 40.
    const bool reload = !watch.last_crash || now - *watch.last_crash > kCrashAgain;
    watch.last_crash = now;
    const char* uri = webkit_web_view_get_uri(view);
    show_notice(view, *watch.configuration, crash_notice(uri ? uri : "", reload));
}

}  // namespace

void recover_from_crashes(WebKitWebView* view, const Configuration* configuration) {
    auto* watch = new CrashWatch{configuration, std::nullopt};
    g_object_set_data_full(G_OBJECT(view), "zev-crash-watch", watch,
                           [](gpointer data) { delete static_cast<CrashWatch*>(data); });
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), watch);
}

}  // namespace zev::shell::gtk
