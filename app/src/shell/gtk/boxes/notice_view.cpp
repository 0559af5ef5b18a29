#include "shell/gtk/boxes/notice_view.hpp"

#include <optional>
#include <string>

namespace zev::shell::gtk {

namespace {

// Where a view stands with its notice. The notice's own load is the first one to start after
// it was asked for; any other load that starts afterwards replaces it.
enum class Phase { None, Requested, Loading, Shown };

// The countdown's return to the address is the host's, not the notice page's: a navigation that
// the window starts meanwhile (a pop-up sent to it, a reload, the operator's choice) cancels the
// return, where a timer inside the notice document would cancel that navigation instead.
struct NoticeState {
    WebKitWebView* view;  // owns this
    Phase phase = Phase::None;
    std::string address;
    std::optional<int> countdown;
    guint return_timer = 0;

    ~NoticeState() { stop_timer(); }
    void stop_timer() {
        if (return_timer) g_source_remove(return_timer);
        return_timer = 0;
    }
};

gboolean on_return_time(gpointer data) {
    auto& state = *static_cast<NoticeState*>(data);
    state.return_timer = 0;
    state.phase = Phase::None;
    webkit_web_view_load_uri(state.view, state.address.c_str());
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& state = *static_cast<NoticeState*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        if (state.phase == Phase::Requested) {
            state.phase = Phase::Loading;
            return;
        }
        state.stop_timer();
        state.phase = Phase::None;
    } else if (event == WEBKIT_LOAD_COMMITTED && state.phase == Phase::Loading) {
        state.phase = Phase::Shown;
        if (state.countdown && can_return_to(state.address))
            state.return_timer =
                g_timeout_add_seconds(static_cast<guint>(*state.countdown), on_return_time, &state);
    }
}

// A navigation decided while the notice counts down replaces the notice: the return is
// cancelled as soon as it is asked for, before its load starts.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto& state = *static_cast<NoticeState*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && state.phase == Phase::Shown) {
        state.stop_timer();
        state.phase = Phase::None;
    }
    return FALSE;  // the decision itself is left to the other handlers
}

NoticeState& state_of(WebKitWebView* view) {
    constexpr const char* key = "zev-notice-state";
    if (auto* state = static_cast<NoticeState*>(g_object_get_data(G_OBJECT(view), key)))
        return *state;
    auto* state = new NoticeState{view, Phase::None, {}, std::nullopt, 0};
    g_object_set_data_full(G_OBJECT(view), key, state,
                           [](gpointer data) { delete static_cast<NoticeState*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
    return *state;
}

}  // namespace

void show_notice(WebKitWebView* view, const Configuration& configuration, const Notice& notice) {
    NoticeState& state = state_of(view);
    state.stop_timer();
    state.phase = Phase::Requested;
    state.address = notice.address;
    state.countdown = notice.countdown;

    const auto page_template = configuration.serve_local(kNoticeTemplate);
    const std::string page = notice_page(page_template ? page_template->content : "", notice);
    const std::string base = std::string(kNoticeOrigin) + "/";
    const std::string& address = notice.address.empty() ? base : notice.address;
    webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), base.c_str());
}

}  // namespace zev::shell::gtk
