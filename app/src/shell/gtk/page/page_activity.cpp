/*
 * Keeps one activity record per web view, stored as data on the view, and feeds it from the view's
 * load signals, the end of its web process and the questions put to the operator. Each change goes
 * through change_page_activity, which does nothing for a view without a record, while readers of
 * such a view get a default one. A question counts from note_question until its widget loses its
 * parent or is destroyed.
 */
#include "shell/gtk/page/page_activity.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kKey = "zev-page-activity";

PageActivity* record_of(WebKitWebView* view) {
    return static_cast<PageActivity*>(g_object_get_data(G_OBJECT(view), kKey));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    change_page_activity(view, [event](PageActivity& activity) {
        if (event == WEBKIT_LOAD_STARTED)
            activity.load_started();
        else if (event == WEBKIT_LOAD_COMMITTED)
            activity.load_committed();
        else if (event == WEBKIT_LOAD_FINISHED)  // after a failure too
            activity.load_ended();
    });
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    change_page_activity(view, [](PageActivity& activity) { activity.process_ended(); });
}

// A question's widget has gone (taken off the window, or destroyed): the operator is no longer
// asked. Counted once, at the first of the two.
struct Asked {
    GWeakRef view;
    OperatorQuestion question;
    bool gone = false;
};

void question_gone(Asked& asked) {
    if (asked.gone) return;
    asked.gone = true;
    // Gives a strong reference, or null once the view is gone; the unref below balances it.
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&asked.view));
    if (!view) return;
    change_page_activity(
        view, [question = asked.question](PageActivity& activity) { activity.answered(question); });
    g_object_unref(view);
}

void on_parent(GtkWidget* shown, GParamSpec*, gpointer data) {
    // The signal also comes when the widget gets a parent, which must not end the question.
    if (!gtk_widget_get_parent(shown)) question_gone(*static_cast<Asked*>(data));
}

void on_destroyed(gpointer data, GObject*) {
    auto* asked = static_cast<Asked*>(data);
    // Covers a widget that never had a parent; after one that was taken off, the flag makes this
    // do nothing.
    question_gone(*asked);
    g_weak_ref_clear(&asked->view);
    delete asked;
}

}  // namespace

void keep_page_activity(WebKitWebView* view) {
    // A second record would discard the first one's state and connect the signals twice.
    if (record_of(view)) return;
    g_object_set_data_full(G_OBJECT(view), kKey, new PageActivity,
                           [](gpointer record) { delete static_cast<PageActivity*>(record); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), nullptr);
}

const PageActivity& page_activity(WebKitWebView* view) {
    // Shared by all views without a record and never changed, so callers need no null check.
    static const PageActivity none;
    const PageActivity* record = view ? record_of(view) : nullptr;
    return record ? *record : none;
}

void change_page_activity(WebKitWebView* view, const std::function<void(PageActivity&)>& change) {
    if (PageActivity* record = view ? record_of(view) : nullptr) change(*record);
}

GtkWidget* note_question(WebKitWebView* view, GtkWidget* shown, OperatorQuestion question) {
    if (!shown) return shown;
    change_page_activity(view, [question](PageActivity& activity) { activity.ask(question); });
    auto* asked = new Asked{{}, question};
    g_weak_ref_init(&asked->view, view);
    g_signal_connect(shown, "notify::parent", G_CALLBACK(on_parent), asked);
    g_object_weak_ref(G_OBJECT(shown), on_destroyed, asked);
    return shown;
}

}  // namespace zev::shell::gtk
