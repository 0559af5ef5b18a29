#include "shell/gtk/page/leave_guard.hpp"

#include "shell/gtk/engine/page_channel.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/script_dialogs.hpp"
#include "shell/gtk/page/shared_process.hpp"

namespace zev::shell::gtk {

namespace {

// Long enough for a page that is merely busy for a moment, short enough that the operator's
// request acts within two seconds.
constexpr guint kAnswerMilliseconds = 1500;
constexpr const char* kKey = "zev-leaving";
constexpr const char* kStayedKey = "zev-stayed";
// After the operator chose to stay, the engine may still report that the page may close: it
// gives the page's own answer only a moment before it decides so by itself.
constexpr gint64 kStayMicroseconds = 2'000'000;
constexpr const char* kAgreedKey = "zev-agreed";

struct Leaving {
    std::function<void()> then;
    guint timer = 0;
    unsigned id = 0;
    // The page answered a question sent just before the request to leave. The engine closes a
    // page that does not answer that request at once as if it had agreed, so without this
    // answer its agreement means nothing.
    bool answered = false;
    // The engine said the page may be left; waits for the answer above to count.
    bool agreed = false;
    // Whether to end a process that other windows share; goes with the request.
    GtkWidget* question = nullptr;  // weak

    ~Leaving() {
        if (timer) g_source_remove(timer);
        if (!question) return;
        g_object_remove_weak_pointer(G_OBJECT(question), reinterpret_cast<gpointer*>(&question));
        if (GtkWidget* stack = gtk_widget_get_parent(question))
            gtk_box_remove(GTK_BOX(stack), question);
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
    change_page_activity(view, [](PageActivity& activity) { activity.leaving_ended(); });
    return then;
}

// Ends the page's web process (the window shows no notice of a crash for that) and goes on.
void end_page_and_go_on(WebKitWebView* view) {
    std::function<void()> then = take(view);
    end_web_process(view);
    if (then) then();
}

// The page agreed to be left: the reload or navigation that follows would ask it again, and
// the engine's second question gets the operator's answer to the first.
void go_on_agreed(WebKitWebView* view) {
    std::function<void()> then = take(view);
    g_object_set_data(G_OBJECT(view), kAgreedKey,
                      GSIZE_TO_POINTER(static_cast<gsize>(g_get_monotonic_time())));
    if (then) then();
}

gboolean on_no_answer(gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    Leaving* leaving = leaving_of(view);
    if (!leaving) return G_SOURCE_REMOVE;
    leaving->timer = 0;
    // The page's own question before it is left waits for the operator's answer; any other
    // dialog (a loop of alerts) is the page not answering.
    const PageActivity& activity = page_activity(view);
    if (activity.leaving_waits_for_operator()) return G_SOURCE_REMOVE;
    // A page whose process has ended answers nothing, and there is nothing left to end.
    if (activity.ended()) {
        if (std::function<void()> then = take(view)) then();
        return G_SOURCE_REMOVE;
    }
    // The page waits for the operator's answer in another window: that window comes forward,
    // and the request waits for the page as long as the operator takes.
    if (WebKitWebView* asking = sharer_waiting_for_operator(view)) {
        bring_forward(asking);
        leaving->timer = g_timeout_add(kAnswerMilliseconds, on_no_answer, view);
        return G_SOURCE_REMOVE;
    }
    const std::vector<WebKitWebView*> sharers = views_sharing_process(view);
    if (sharers.empty()) {
        end_page_and_go_on(view);
        return G_SOURCE_REMOVE;
    }
    // Asked once; the page may still answer meanwhile, and the question goes with the request.
    if (leaving->question) return G_SOURCE_REMOVE;
    // "Esperar": the request waits for the page without a time limit.
    leaving->question = ask_before_ending(view, sharers, [view](bool end) {
        if (end) end_page_and_go_on(view);
    });
    if (leaving->question)
        g_object_add_weak_pointer(G_OBJECT(leaving->question),
                                  reinterpret_cast<gpointer*>(&leaving->question));
    else
        end_page_and_go_on(view);
    return G_SOURCE_REMOVE;
}

void on_answer(WebKitWebView* view, unsigned id) {
    Leaving* leaving = leaving_of(view);
    if (!leaving || leaving->id != id) return;
    leaving->answered = true;
    if (!leaving->agreed) return;
    go_on_agreed(view);
}

}  // namespace

void leave_page(WebKitWebView* view, std::function<void()> then) {
    if (Leaving* waiting = leaving_of(view)) {
        waiting->then = std::move(then);
        // Asked again after "Esperar": the page gets another moment before the question.
        if (!waiting->timer && !waiting->question)
            waiting->timer = g_timeout_add(kAnswerMilliseconds, on_no_answer, view);
        return;
    }
    // A dialog of the page that waits for the operator would keep it from answering.
    dismiss_script_dialogs(view);
    g_object_set_data(G_OBJECT(view), kAgreedKey, nullptr);
    static unsigned last_id = 0;
    auto* leaving = new Leaving{std::move(then)};
    leaving->id = ++last_id;
    g_object_set_data_full(G_OBJECT(view), kKey, leaving,
                           [](gpointer l) { delete static_cast<Leaving*>(l); });
    change_page_activity(view, [](PageActivity& activity) { activity.leaving_started(); });
    leaving->timer = g_timeout_add(kAnswerMilliseconds, on_no_answer, view);
    // Asked through the page's channel: a script evaluated in the page would count as the
    // operator's gesture, and the page would ask to stay though nobody touched it. A document
    // without the channel (a window's first empty page) cannot be asked; the engine's answer
    // alone counts there.
    if (page_channel_open(view))
        ask_page(view, "ping", "null",
                 [view, id = leaving->id](JSCValue*) { on_answer(view, id); });
    else
        leaving->answered = true;
    webkit_web_view_try_close(view);
}

bool finish_leaving(WebKitWebView* view) {
    Leaving* leaving = leaving_of(view);
    if (!leaving) {
        const auto stayed = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(view), kStayedKey));
        return stayed && g_get_monotonic_time() - static_cast<gint64>(stayed) < kStayMicroseconds;
    }
    // Both answers arrive together, in either order.
    if (!leaving->answered) {
        leaving->agreed = true;
        return true;
    }
    go_on_agreed(view);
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
    if (!take(view)) return;
    g_object_set_data(G_OBJECT(view), kStayedKey,
                      GSIZE_TO_POINTER(static_cast<gsize>(g_get_monotonic_time())));
}

bool take_agreement_to_leave(WebKitWebView* view) {
    const auto agreed = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(view), kAgreedKey));
    g_object_set_data(G_OBJECT(view), kAgreedKey, nullptr);
    return agreed && g_get_monotonic_time() - static_cast<gint64>(agreed) < kStayMicroseconds;
}

bool is_leaving(WebKitWebView* view) {
    return leaving_of(view) != nullptr;
}

}  // namespace zev::shell::gtk
