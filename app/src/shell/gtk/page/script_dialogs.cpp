#include "shell/gtk/page/script_dialogs.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"
#include "core/dialog_pace.hpp"
#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/page/page_origin.hpp"
#include "shell/gtk/page/shared_process.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStateKey = "zev-script-dialogs";
constexpr const char* kShownKey = "zev-script-dialog";

struct DialogState {
    DialogPace pace;  // when the page's last dialogs appeared
    bool suppressed = false;
    GtkWidget* layer = nullptr;  // the dialog shown, owned by the overlay
};

// One dialog on screen; freed with its layer, which closes the dialog with the answer given.
struct Shown {
    GObjectPtr<WebKitWebView> view;
    WebKitScriptDialog* dialog;  // a reference of its own
    GtkEditable* entry = nullptr;
    GtkCheckButton* suppress = nullptr;
    GtkWidget* first = nullptr;  // has the focus at first; Enter answers with it
};

DialogState& state_of(WebKitWebView* view) {
    auto* state = static_cast<DialogState*>(g_object_get_data(G_OBJECT(view), kStateKey));
    if (!state) {
        state = new DialogState;
        g_object_set_data_full(G_OBJECT(view), kStateKey, state,
                               [](gpointer s) { delete static_cast<DialogState*>(s); });
    }
    return *state;
}

Shown* shown_of(GtkWidget* layer) {
    return static_cast<Shown*>(g_object_get_data(G_OBJECT(layer), kShownKey));
}

// What the page gets when the operator does not agree (Esc): nothing confirmed, no text, and
// for the question before leaving, the page is kept.
void answer(WebKitScriptDialog* dialog, bool positive, const char* text) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(dialog, positive);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            if (positive) webkit_script_dialog_prompt_set_text(dialog, text ? text : "");
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
    }
}

void finish(GtkWidget* layer, bool positive) {
    Shown* shown = shown_of(layer);
    if (!shown) return;
    WebKitWebView* view = shown->view.get();
    const bool leave_question = webkit_script_dialog_get_dialog_type(shown->dialog) ==
                                WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    answer(shown->dialog, positive, shown->entry ? gtk_editable_get_text(shown->entry) : nullptr);
    DialogState& state = state_of(view);
    if (shown->suppress && gtk_check_button_get_active(shown->suppress)) state.suppressed = true;
    state.layer = nullptr;
    auto keep = GObjectPtr<WebKitWebView>::retain(view);
    gtk_overlay_remove_overlay(GTK_OVERLAY(gtk_widget_get_parent(layer)), layer);  // closes it
    if (leave_question && !positive) stay_on_page(view);
    if (gtk_widget_get_parent(GTK_WIDGET(view))) gtk_widget_grab_focus(GTK_WIDGET(view));
}

GtkWidget* layer_of_widget(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (shown_of(widget)) return widget;
    return nullptr;
}

GtkWidget* answer_button(std::string_view text, bool positive) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    g_signal_connect(
        button, "clicked",
        positive ? G_CALLBACK(+[](GtkWidget* b, gpointer) { finish(layer_of_widget(b), true); })
                 : G_CALLBACK(+[](GtkWidget* b, gpointer) { finish(layer_of_widget(b), false); }),
        nullptr);
    return button;
}

void answer_with_first(GtkWidget* layer) {
    Shown* shown = shown_of(layer);
    if (!shown) return;
    if (shown->entry)
        finish(layer, true);
    else
        g_signal_emit_by_name(shown->first, "clicked");
}

// On the overlay, which holds both the page and the dialog: the dialog's keys work wherever
// the focus is in the window. Esc gives the negative answer; Enter outside the dialog's own
// widgets answers with the one that had the focus at first.
gboolean on_key(GtkEventControllerKey* controller, guint key, guint, GdkModifierType,
                gpointer view) {
    GtkWidget* layer = state_of(WEBKIT_WEB_VIEW(view)).layer;
    if (!layer) return FALSE;
    if (key == GDK_KEY_Escape) {
        finish(layer, false);
        return TRUE;
    }
    GtkWidget* focus = gtk_root_get_focus(
        gtk_widget_get_root(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller))));
    if ((key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) &&
        (!focus || !gtk_widget_is_ancestor(focus, layer))) {
        answer_with_first(layer);
        return TRUE;
    }
    return FALSE;
}

void watch_keys_once(GtkOverlay* overlay, WebKitWebView* view) {
    if (g_object_get_data(G_OBJECT(overlay), "zev-dialog-keys")) return;
    g_object_set_data(G_OBJECT(overlay), "zev-dialog-keys", GINT_TO_POINTER(1));
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect_object(keys, "key-pressed", G_CALLBACK(on_key), view, GConnectFlags{});
    gtk_widget_add_controller(GTK_WIDGET(overlay), keys);
}

GtkWidget* text_label(const std::string& text, const char* css_class) {
    GtkWidget* label = gtk_label_new(text.c_str());  // plain text, never markup
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    if (css_class) gtk_widget_add_css_class(label, css_class);
    return label;
}

// The card: heading, message, the prompt's field, the offer to stop dialogs, the buttons.
// Returns the widget that has the focus at first (Enter answers with it).
GtkWidget* fill_card(GtkWidget* card, Shown& shown, bool offer_suppress) {
    WebKitScriptDialog* dialog = shown.dialog;
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    const auto origin = page_origin(shown.view.get());
    const bool leave_question = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    gtk_box_append(GTK_BOX(card),
                   text_label(leave_question ? std::string(kLeaveQuestion)
                                             : dialog_heading(origin ? origin->server : ""),
                              "heading"));
    const char* message = webkit_script_dialog_get_message(dialog);
    gtk_box_append(GTK_BOX(card), text_label(leave_question ? std::string(kLeaveDetail)
                                                            : std::string(message ? message : ""),
                                             nullptr));
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        GtkWidget* entry = gtk_entry_new();
        const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
        gtk_editable_set_text(GTK_EDITABLE(entry), initial ? initial : "");
        g_signal_connect(
            entry, "activate",
            G_CALLBACK(+[](GtkWidget* e, gpointer) { finish(layer_of_widget(e), true); }), nullptr);
        shown.entry = GTK_EDITABLE(entry);
        gtk_box_append(GTK_BOX(card), entry);
    }
    if (offer_suppress) {
        GtkWidget* check =
            gtk_check_button_new_with_label(std::string(kSuppressDialogsText).c_str());
        shown.suppress = GTK_CHECK_BUTTON(check);
        gtk_box_append(GTK_BOX(card), check);
    }
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    gtk_box_append(GTK_BOX(card), buttons);
    GtkWidget* positive = answer_button(leave_question ? kLeaveText : kOkText, true);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        gtk_box_append(GTK_BOX(buttons), positive);
        return positive;
    }
    GtkWidget* negative = answer_button(leave_question ? kStayText : kCancelText, false);
    gtk_box_append(GTK_BOX(buttons), negative);
    gtk_box_append(GTK_BOX(buttons), positive);
    if (shown.entry) return GTK_WIDGET(shown.entry);
    // Leaving is never the answer that Enter gives.
    return leave_question ? negative : positive;
}

// The page behind a dialog is dimmed, as the engine's own dialogs do.
void add_style_once() {
    static bool added = false;
    if (added) return;
    added = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css, ".zev-script-dialog { background-color: rgba(0, 0, 0, 0.45); }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void show_dialog(GtkOverlay* overlay, WebKitWebView* view, WebKitScriptDialog* dialog,
                 bool offer_suppress) {
    add_style_once();
    // The layer covers the page, so the page takes no click while its dialog waits.
    GtkWidget* layer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(layer, TRUE);
    gtk_widget_set_vexpand(layer, TRUE);
    gtk_widget_add_css_class(layer, "zev-script-dialog");
    auto* shown =
        new Shown{GObjectPtr<WebKitWebView>::retain(view), webkit_script_dialog_ref(dialog)};
    g_object_set_data_full(G_OBJECT(layer), kShownKey, shown, [](gpointer s) {
        auto* done = static_cast<Shown*>(s);
        webkit_script_dialog_close(done->dialog);
        webkit_script_dialog_unref(done->dialog);
        delete done;
    });
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_add_css_class(card, "osd");
    gtk_widget_add_css_class(card, "zev-box");
    gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(card, TRUE);
    gtk_widget_set_size_request(card, 420, -1);
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_margin_top(inner, 18);
    gtk_widget_set_margin_bottom(inner, 18);
    gtk_widget_set_margin_start(inner, 20);
    gtk_widget_set_margin_end(inner, 20);
    gtk_box_append(GTK_BOX(card), inner);
    GtkWidget* first = fill_card(inner, *shown, offer_suppress);
    shown->first = first;
    mark_default_button(first);
    gtk_box_append(GTK_BOX(layer), card);
    watch_keys_once(overlay, view);
    gtk_overlay_add_overlay(overlay, layer);
    state_of(view).layer = layer;
    // From the page to the dialog, once it is on screen.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer widget) -> gboolean {
            give_keyboard(GTK_WIDGET(widget));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(first), g_object_unref);
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    DialogState& state = state_of(view);
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    const bool leave_question = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    // The operator has answered this question already, for the request that goes on now.
    if (leave_question && take_agreement_to_leave(view)) {
        answer(dialog, true, nullptr);
        return TRUE;
    }
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    // A page whose dialogs were stopped may be left; while the operator leaves it, its other
    // dialogs wait for nobody.
    if (state.suppressed || (!leave_question && is_leaving(view)) || state.layer || !parent ||
        !GTK_IS_OVERLAY(parent)) {
        answer(dialog, state.suppressed && leave_question, nullptr);
        return TRUE;
    }
    if (leave_question && is_leaving(view)) {
        page_is_asking(view);
        bring_forward(view);  // the operator's request may have come from another window
    }
    const bool offer_suppress = state.pace.offers_to_stop(PaceClock::now());
    show_dialog(GTK_OVERLAY(parent), view, dialog, offer_suppress);
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // A new document starts with dialogs allowed again.
    dismiss_script_dialogs(view);
    take_agreement_to_leave(view);
    DialogState& state = state_of(view);
    state.suppressed = false;
    state.pace.clear();
}

}  // namespace

void install_script_dialogs(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                         dismiss_script_dialogs(v);
                     }),
                     nullptr);
}

void dismiss_script_dialogs(WebKitWebView* view) {
    if (GtkWidget* layer = state_of(view).layer) finish(layer, false);
}

bool shows_script_dialog(WebKitWebView* view) {
    return state_of(view).layer != nullptr;
}

}  // namespace zev::shell::gtk
