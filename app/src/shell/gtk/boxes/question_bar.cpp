/*
 * Builds a bar with a label and two buttons, adds it to the overlay's stack of questions and waits
 * for an answer. What the bar needs later (the callback, its label and the time it appeared) hangs
 * on the widget as object data and is freed with it. Both buttons and Esc end in the same
 * function, which takes the bar out of its stack, returns the focus if the bar had it and only
 * then runs the callback.
 */
#include "shell/gtk/boxes/question_bar.hpp"

#include "core/permission_texts.hpp"
#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/boxes/overlay_stack.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStackKey = "zev-questions";
// Compared with the monotonic clock, which counts in microseconds: for a bar shown at 2,000,000, a
// press at 2,499,999 is dropped and one at 2,500,000 goes through.
constexpr gint64 kDeafMicroseconds = 500'000;

struct Question {
    QuestionAnswer on_answer;
    GtkLabel* label;  // owned by the bar
    gint64 shown_at;
};

// Null for a widget that carries no question, so callers check the result.
Question* question_of(GtkWidget* bar) {
    return static_cast<Question*>(g_object_get_data(G_OBJECT(bar), "zev-question"));
}

void answer(GtkWidget* bar, bool allow) {
    Question* question = question_of(bar);
    GtkWidget* stack = gtk_widget_get_parent(bar);
    // A bar already taken out of its stack has no parent, so answering it again does nothing.
    if (!question || !stack) return;
    // Moved into a local because removing the bar can destroy the question that holds it.
    QuestionAnswer on_answer = std::move(question->on_answer);
    // A question answered from the keyboard gives the keyboard back to the page.
    GtkRoot* root = gtk_widget_get_root(bar);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // Read before the removal: once the bar has left the window, the focus is no longer inside it.
    const bool had_focus = focus && gtk_widget_is_ancestor(focus, bar);
    GtkWidget* overlay = gtk_widget_get_parent(stack);
    gtk_box_remove(GTK_BOX(stack), bar);  // frees the question
    if (had_focus && overlay && GTK_IS_OVERLAY(overlay))
        if (GtkWidget* page = gtk_overlay_get_child(GTK_OVERLAY(overlay)))
            gtk_widget_grab_focus(page);
    // Runs last, when the bar is no longer used here, so the callback may ask the next question.
    // An empty callback is skipped, since calling it would throw.
    if (on_answer) on_answer(allow);
}

// The pointer's presses on a question that has just appeared are dropped: a click meant for the
// page (the second of a double click) does not answer it. Keys go through at once.
gboolean on_pointer(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return FALSE;
    GtkWidget* bar = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    Question* question = question_of(bar);
    return question && g_get_monotonic_time() - question->shown_at < kDeafMicroseconds;
}

// Esc in the question blocks, as "Bloquear" does.
gboolean on_key(GtkEventControllerKey*, guint key, guint, GdkModifierType, gpointer bar) {
    if (key != GDK_KEY_Escape) return FALSE;
    answer(GTK_WIDGET(bar), false);
    return TRUE;
}

GtkWidget* answer_button(std::string_view text, GtkWidget* bar, bool allow) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    // The handler gets a single data pointer, taken by the bar, so the answer is chosen by
    // connecting one of two functions.
    g_signal_connect(
        button, "clicked",
        allow ? G_CALLBACK(+[](GtkButton*, gpointer b) { answer(GTK_WIDGET(b), true); })
              : G_CALLBACK(+[](GtkButton*, gpointer b) { answer(GTK_WIDGET(b), false); }),
        bar);
    return button;
}

// The keyboard that comes to the question lands on its default button.
void on_focus_enter(GtkEventControllerFocus* controller, gpointer default_button) {
    GtkWidget* bar = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    GtkRoot* root = gtk_widget_get_root(bar);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // "enter" comes when the focus arrives from outside the bar, not when it moves between the
    // buttons, so Tab can still reach the other one.
    if (focus && focus != default_button) gtk_widget_grab_focus(GTK_WIDGET(default_button));
}

}  // namespace

GtkWidget* ask_question(GtkOverlay* overlay, const std::string& text, QuestionAnswer on_answer,
                        std::string_view allow, std::string_view deny, bool deny_by_default) {
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(bar, "osd");
    gtk_widget_add_css_class(bar, "zev-box");
    gtk_widget_add_css_class(bar, "zev-question");
    GtkWidget* label = gtk_label_new(text.c_str());  // plain text
    gtk_widget_set_margin_start(label, 12);
    gtk_widget_set_margin_end(label, 12);
    gtk_box_append(GTK_BOX(bar), label);
    // F6 and Enter answer with the default button, the first unless the question says.
    GtkWidget* allow_button = answer_button(allow.empty() ? kAllowText : allow, bar, true);
    GtkWidget* deny_button = answer_button(deny.empty() ? kDenyText : deny, bar, false);
    mark_default_button(deny_by_default ? deny_button : allow_button);
    gtk_box_append(GTK_BOX(bar), allow_button);
    gtk_box_append(GTK_BOX(bar), deny_button);
    // The allowing button comes first in the bar, so focus moving forward would land on it without
    // this controller.
    if (deny_by_default) {
        GtkEventController* focus = gtk_event_controller_focus_new();
        g_signal_connect(focus, "enter", G_CALLBACK(on_focus_enter), deny_button);
        gtk_widget_add_controller(bar, focus);
    }
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key), bar);
    gtk_widget_add_controller(bar, keys);
    GtkEventController* pointer = gtk_event_controller_legacy_new();
    // In the capture phase the bar sees a press before its buttons do; returning TRUE there keeps
    // it from them.
    gtk_event_controller_set_propagation_phase(pointer, GTK_PHASE_CAPTURE);
    g_signal_connect(pointer, "event", G_CALLBACK(on_pointer), nullptr);
    gtk_widget_add_controller(bar, pointer);
    auto* question = new Question{std::move(on_answer), GTK_LABEL(label), g_get_monotonic_time()};
    g_object_set_data_full(G_OBJECT(bar), "zev-question", question,
                           [](gpointer q) { delete static_cast<Question*>(q); });
    gtk_box_append(
        GTK_BOX(overlay_stack(overlay, kStackKey, {GTK_ALIGN_CENTER, GTK_ALIGN_START, 8})), bar);
    return bar;
}

// The bar must still exist: a pointer kept after the answer may be dangling.
void set_question_text(GtkWidget* bar, const std::string& text) {
    if (Question* question = question_of(bar)) gtk_label_set_text(question->label, text.c_str());
}

}  // namespace zev::shell::gtk
