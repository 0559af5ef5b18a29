#include "shell/gtk/leave_guard.hpp"

#include "shell/gtk/script_dialogs.hpp"

namespace zev::shell::gtk {

namespace {

// Long enough for a page that is merely busy for a moment, short enough that the operator's
// request acts within two seconds.
constexpr guint kAnswerMilliseconds = 1500;
constexpr const char* kKey = "zev-leaving";

struct Leaving {
    std::function<void()> then;
    guint timer = 0;

    ~Leaving() {
        if (timer) g_source_remove(timer);
    }
};

Leaving* leaving_of(WebKitWebView* view) {
    return static_cast<Leaving*>(g_object_get_data(G_OBJECT(view), kKey));
}

// Takes the waiting request off the view and gives its action.
std::function<void()> take(WebKitWebView* view) {
    Leaving* leaving = leaving_of(view);
    if (!leaving) return {};
    std::function<void()> then = std::move(leaving->then);
    g_object_set_data(G_OBJECT(view), kKey, nullptr);  // frees it, and stops its timer
    return then;
}

gboolean on_no_answer(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    if (Leaving* leaving = leaving_of(view)) leaving->timer = 0;
    std::function<void()> then = take(view);
    // The ending is the app's own, so the window shows no notice of a crash for it.
    webkit_web_view_terminate_web_process(view);
    if (then) then();
    return G_SOURCE_REMOVE;
}

}  // namespace

void leave_page(WebKitWebView* view, std::function<void()> then) {
    if (Leaving* waiting = leaving_of(view)) {
        waiting->then = std::move(then);
        return;
    }
    auto* leaving = new Leaving{std::move(then)};
    g_object_set_data_full(G_OBJECT(view), kKey, leaving,
                           [](gpointer l) { delete static_cast<Leaving*>(l); });
    leaving->timer = g_timeout_add(kAnswerMilliseconds, on_no_answer, view);
    // A dialog of the page that waits for the operator would keep it from answering.
    dismiss_script_dialogs(view);
    webkit_web_view_try_close(view);
}

bool finish_leaving(WebKitWebView* view) {
    if (!leaving_of(view)) return false;
    std::function<void()> then = take(view);
    if (then) then();
    return true;
}

void page_is_asking(WebKitWebView* view) {
    Leaving* leaving = leaving_of(view);
    if (leaving && leaving->timer) {
        g_source_remove(leaving->timer);
        leaving->timer = 0;
    }
}

void stay_on_page(WebKitWebView* view) {
    take(view);
}

bool is_leaving(WebKitWebView* view) {
    return leaving_of(view) != nullptr;
}

}  // namespace zev::shell::gtk
