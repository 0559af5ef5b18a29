#include "shell/gtk/page/page_pace.hpp"

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "core/gesture_pace.hpp"
#include "core/permission_texts.hpp"
#include "shell/gtk/boxes/question_bar.hpp"
#include "shell/gtk/page/page_origin.hpp"

namespace zev::shell::gtk {

namespace {

// An input counts for a download that starts this soon after it.
constexpr gint64 kInputMicroseconds = 2'000'000;
constexpr const char* kInputKey = "zev-operator-input";

enum class Kind { windows, downloads };

struct ServerPace {
    GesturePolicy windows = window_policy();
    GesturePolicy downloads = download_policy();
    GesturePolicy& of(Kind kind) { return kind == Kind::windows ? windows : downloads; }
};

// By server origin, for the whole run.
std::map<std::string, ServerPace>& paces() {
    static std::map<std::string, ServerPace> by_origin;
    return by_origin;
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

void on_answer(OpenQuestion* question, const std::string& origin, Kind kind, bool allow) {
    paces()[origin].of(kind).choose(allow ? OperatorChoice::allowed : OperatorChoice::blocked);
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
    question.bar = ask_question(overlay, text, [q = &question, key = origin.key, kind](bool a) {
        on_answer(q, key, kind, a);
    });
    g_object_add_weak_pointer(G_OBJECT(question.bar), reinterpret_cast<gpointer*>(&question.bar));
    return true;
}

gboolean on_input(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS) {
        GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
        g_object_set_data(G_OBJECT(view), kInputKey,
                          GSIZE_TO_POINTER(static_cast<gsize>(g_get_monotonic_time())));
    }
    return FALSE;  // the page gets every event as before
}

}  // namespace

void watch_operator_input(WebKitWebView* view) {
    GtkEventController* input = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(input, GTK_PHASE_CAPTURE);
    g_signal_connect(input, "event", G_CALLBACK(on_input), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(view), input);
}

bool take_operator_input(WebKitWebView* view) {
    const auto at = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(view), kInputKey));
    g_object_set_data(G_OBJECT(view), kInputKey, nullptr);
    return at && g_get_monotonic_time() - static_cast<gint64>(at) < kInputMicroseconds;
}

bool admit_window_request(WebKitWebView* opener, bool user_gesture) {
    const auto origin = page_origin(opener);
    if (!origin) return true;  // the app's own pages, the empty page
    switch (paces()[origin->key].windows.decide(user_gesture, PaceClock::now())) {
        case PaceVerdict::go:
            return true;
        case PaceVerdict::refuse:
            return false;
        case PaceVerdict::ask:
            ask(opener, Kind::windows, *origin);
            return false;
    }
    return false;
}

void admit_download(WebKitWebView* view, bool by_operator, std::function<void(bool)> go) {
    const auto origin = view ? page_origin(view) : std::nullopt;
    if (!origin) return go(true);
    switch (paces()[origin->key].downloads.decide(by_operator, PaceClock::now())) {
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
