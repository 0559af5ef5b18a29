#include "shell/gtk/page/load_failure.hpp"

#include <string>

#include "shell/gtk/boxes/notice_view.hpp"
#include "shell/gtk/page/page_activity.hpp"

namespace zev::shell::gtk {

namespace {

struct LoadWatch {
    WebKitWebView* view;  // owns this
    const Configuration* configuration;
    bool main_window;
    // Counts the seconds of the server's silence while the load waits for it.
    guint no_response_timer = 0;
    int silent_seconds = 0;
    // Failures of one address in a row, which make the retries wait longer.
    std::string failed_address;
    int failures = 0;
    bool notice_loading = false;

    ~LoadWatch() { stop_timer(); }
    void stop_timer() {
        if (no_response_timer) g_source_remove(no_response_timer);
        no_response_timer = 0;
    }
};

// Loads that were stopped or turned away on purpose (a new navigation, a download, a policy
// decision) are not failures the operator needs to see.
bool deliberate(const GError* error) {
    return error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

LoadFailure classify(const GError* error) {
    if (error->domain == G_RESOLVER_ERROR) return LoadFailure::NameNotFound;
    if (error->domain == G_TLS_ERROR) return LoadFailure::Tls;
    if (error->domain != G_IO_ERROR) return LoadFailure::Other;
    switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return LoadFailure::Refused;
        case G_IO_ERROR_HOST_NOT_FOUND:
            return LoadFailure::NameNotFound;
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return LoadFailure::Unreachable;
        case G_IO_ERROR_TIMED_OUT:
            return LoadFailure::NoResponse;
        default:
            return LoadFailure::Other;
    }
}

void show_failure(LoadWatch& watch, LoadFailure failure, const char* uri) {
    const std::string address = uri ? uri : "";
    if (address != watch.failed_address) {
        watch.failed_address = address;
        watch.failures = 0;
    }
    watch.stop_timer();
    watch.notice_loading = true;
    show_notice(watch.view, *watch.configuration,
                failure_notice(failure, address, watch.failures++, watch.main_window));
}

// The operator's time (a login, a dialog, a question of the app) is not the server's, and after
// the operator's answer the server is waited for anew: a login's answer is a new request.
gboolean on_no_response(gpointer data) {
    auto& watch = *static_cast<LoadWatch*>(data);
    if (page_activity(watch.view).server_silence_counts())
        ++watch.silent_seconds;
    else
        watch.silent_seconds = 0;
    if (watch.silent_seconds < kNoResponseSeconds) return G_SOURCE_CONTINUE;
    watch.no_response_timer = 0;
    show_failure(watch, LoadFailure::NoResponse, webkit_web_view_get_uri(watch.view));
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& watch = *static_cast<LoadWatch*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        watch.stop_timer();
        watch.silent_seconds = 0;
        watch.no_response_timer = g_timeout_add_seconds(1, on_no_response, &watch);
        return;
    }
    if (event != WEBKIT_LOAD_COMMITTED) return;
    watch.stop_timer();
    if (watch.notice_loading) {
        watch.notice_loading = false;
        return;
    }
    // A page of the server arrived: its next failure starts the waits from the beginning.
    watch.failed_address.clear();
    watch.failures = 0;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
    auto& watch = *static_cast<LoadWatch*>(data);
    watch.stop_timer();
    if (deliberate(error)) return FALSE;
    show_failure(watch, classify(error), uri);
    return TRUE;
}

gboolean on_tls_errors(WebKitWebView*, char* uri, GTlsCertificate*, GTlsCertificateFlags,
                       gpointer data) {
    // No exception is ever allowed: the page explains and offers no way past.
    show_failure(*static_cast<LoadWatch*>(data), LoadFailure::Tls, uri);
    return TRUE;
}

// A notice's document lives at the notice origin while the view shows the failed address: a
// reload from script (the menu's) would fetch the notice origin itself. It goes back to the
// address instead.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string_view target =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!target.starts_with(kNoticeOrigin)) return FALSE;
    webkit_policy_decision_ignore(decision);
    const char* shown = webkit_web_view_get_uri(view);
    if (shown && can_return_to(shown)) webkit_web_view_load_uri(view, shown);
    return TRUE;
}

}  // namespace

void watch_load_failures(WebKitWebView* view, const Configuration* configuration,
                         bool main_window) {
    auto* watch = new LoadWatch{view, configuration, main_window, 0, 0, {}, 0, false};
    g_object_set_data_full(G_OBJECT(view), "zev-load-watch", watch,
                           [](gpointer data) { delete static_cast<LoadWatch*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), watch);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), watch);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace zev::shell::gtk
