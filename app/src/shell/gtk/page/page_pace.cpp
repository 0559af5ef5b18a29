#include "shell/gtk/page/page_pace.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "core/gesture_pace.hpp"
#include "core/permission_texts.hpp"
#include "shell/gtk/boxes/question_bar.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/page_origin.hpp"

namespace zev::shell::gtk {

namespace {

// An input counts for a window or a download that starts this soon after it.
constexpr gint64 kInputMicroseconds = 2'000'000;
constexpr const char* kInputKey = "zev-operator-input";

// The operator's last click or key on a view, and what it has started: one window and one
// download at most.
struct OperatorInput {
    gint64 at = 0;
    bool opened_window = false;
    bool started_download = false;
    bool window_admitted = false;  // the window being created now is the one of this input
    // In a window that the opener's click opened: that click, for the window's own navigation
    // or download, however late the opener's page sets its address.
    bool carried = false;
};

OperatorInput& operator_input(WebKitWebView* view) {
    auto* input = static_cast<OperatorInput*>(g_object_get_data(G_OBJECT(view), kInputKey));
    if (!input) {
        input = new OperatorInput;
        g_object_set_data_full(G_OBJECT(view), kInputKey, input,
                               [](gpointer i) { delete static_cast<OperatorInput*>(i); });
    }
    return *input;
}

bool recent(const OperatorInput& input) {
    return input.at && g_get_monotonic_time() - input.at < kInputMicroseconds;
}

enum class Kind { windows, downloads };

// By server host (every port of a machine shares one), for the whole run.
PaceBook& book_of(Kind kind) {
    static PaceBook windows = window_book();
    static PaceBook downloads = download_book();
    return kind == Kind::windows ? windows : downloads;
}

PaceVerdict decide(Kind kind, const PageOrigin& origin, Initiative initiative) {
    return book_of(kind).decide(origin_host(origin.key), initiative, PaceClock::now());
}

GtkOverlay* overlay_of(WebKitWebView* view) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    return parent && GTK_IS_OVERLAY(parent) ? GTK_OVERLAY(parent) : nullptr;
}

// The question of one kind that a view shows, while it shows it.
struct OpenQuestion {
    GtkWidget* bar = nullptr;  // weak
    unsigned refused = 0;
    std::vector<std::function<void(bool)>> waiting;  // held downloads

    // Downloads held for a window that has gone do not wait for ever.
    ~OpenQuestion() {
        for (auto& go : waiting)
            go(false);
    }
};

OpenQuestion& open_question(WebKitWebView* view, Kind kind) {
    const char* key = kind == Kind::windows ? "zev-windows-question" : "zev-downloads-question";
    auto* question = static_cast<OpenQuestion*>(g_object_get_data(G_OBJECT(view), key));
    if (!question) {
        question = new OpenQuestion;
        g_object_set_data_full(G_OBJECT(view), key, question,
                               [](gpointer q) { delete static_cast<OpenQuestion*>(q); });
    }
    return *question;
}

std::string question_text(Kind kind, const PageOrigin& origin, unsigned refused) {
    return kind == Kind::windows ? windows_refused_text(origin.server, refused)
                                 : downloads_held_text(origin.server);
}

void on_answer(OpenQuestion* question, const PageOrigin& origin, Kind kind, bool allow) {
    book_of(kind).choose(origin_host(origin.key),
                         allow ? OperatorChoice::allowed : OperatorChoice::blocked);
    question->bar = nullptr;
    question->refused = 0;
    auto waiting = std::move(question->waiting);
    for (auto& go : waiting)
        go(allow);
}

// Shows the question, or updates the one shown; false when there is nowhere to show it.
bool ask(WebKitWebView* view, Kind kind, const PageOrigin& origin) {
    GtkOverlay* overlay = overlay_of(view);
    if (!overlay) return false;
    OpenQuestion& question = open_question(view, kind);
    ++question.refused;
    const std::string text = question_text(kind, origin, question.refused);
    if (question.bar) {
        set_question_text(question.bar, text);
        return true;
    }
    question.bar = note_question(
        view,
        ask_question(overlay, text,
                     [q = &question, origin, kind](bool a) { on_answer(q, origin, kind, a); }),
        OperatorQuestion::app_question);
    g_object_add_weak_pointer(G_OBJECT(question.bar), reinterpret_cast<gpointer*>(&question.bar));
    return true;
}

gboolean on_input(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS) {
        GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        operator_input(WEBKIT_WEB_VIEW(view)) = {g_get_monotonic_time()};
    }
    return FALSE;  // the page gets every event as before
}

void on_window_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    const char* uri = webkit_web_view_get_uri(view);
    if (event != WEBKIT_LOAD_COMMITTED || !uri || g_str_has_prefix(uri, "about:")) return;
    // A page now, whose own downloads are its own.
    operator_input(view).carried = false;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_window_load), nullptr);
}

}  // namespace

void watch_operator_input(WebKitWebView* view) {
    GtkEventController* input = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(input, GTK_PHASE_CAPTURE);
    g_signal_connect(input, "event", G_CALLBACK(on_input), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), input);
}

bool take_operator_input(WebKitWebView* view) {
    OperatorInput& input = operator_input(view);
    const bool fresh = (input.carried || recent(input)) && !input.started_download;
    input.started_download = true;
    input.carried = false;
    return fresh;
}

Initiative window_initiative(WebKitWebView* view, bool user_gesture) {
    OperatorInput& input = operator_input(view);
    // What the engine counts as a gesture outlives the click in timers and promises; the
    // operator's input tells which click it was.
    if (!user_gesture || !recent(input)) return Initiative::page;
    if (input.opened_window) return Initiative::spent_input;
    input.opened_window = true;
    return Initiative::operator_input;
}

bool admit_window_request(WebKitWebView* opener, bool user_gesture) {
    const auto origin = page_origin(opener);
    if (!origin) return true;  // the app's own pages, the empty page
    // A page the operator is leaving, or whose process has ended, opens nothing more.
    if (!page_activity(opener).may_start_more()) return false;
    const Initiative initiative = window_initiative(opener, user_gesture);
    switch (decide(Kind::windows, *origin, initiative)) {
        case PaceVerdict::go:
            operator_input(opener).window_admitted = initiative == Initiative::operator_input;
            return true;
        case PaceVerdict::refuse:
            return false;
        case PaceVerdict::ask:
            ask(opener, Kind::windows, *origin);
            return false;
    }
    return false;
}

void hand_input_to_window(WebKitWebView* opener, WebKitWebView* window) {
    const bool admitted = std::exchange(operator_input(opener).window_admitted, false);
    if (!admitted || !window) return;
    operator_input(window).carried = true;
    g_signal_connect(window, "load-changed", G_CALLBACK(on_window_load), nullptr);
}

void admit_download(WebKitWebView* view, bool by_operator, std::function<void(bool)> go) {
    const auto origin = view ? page_origin(view) : std::nullopt;
    if (!origin) return go(true);
    switch (decide(Kind::downloads, *origin,
                   by_operator ? Initiative::operator_input : Initiative::page)) {
        case PaceVerdict::go:
            return go(true);
        case PaceVerdict::refuse:
            return go(false);
        case PaceVerdict::ask:
            if (!ask(view, Kind::downloads, *origin)) return go(false);
            open_question(view, Kind::downloads).waiting.push_back(std::move(go));
    }
}

}  // namespace zev::shell::gtk
