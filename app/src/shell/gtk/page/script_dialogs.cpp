#include "shell/gtk/page/script_dialogs.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"
#include "core/dialog_pace.hpp"
#include "shell/gtk/boxes/dialog_card.hpp"
#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/page/page_activity.hpp"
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

// The answers of the dialog's buttons, and of Enter in the prompt's field.
void on_positive(GtkWidget* widget, gpointer) {
    finish(layer_of_widget(widget, kShownKey), true);
}

void on_negative(GtkWidget* widget, gpointer) {
    finish(layer_of_widget(widget, kShownKey), false);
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
        g_signal_connect(entry, "activate", G_CALLBACK(on_positive), nullptr);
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
    GtkWidget* positive =
        answer_button(leave_question ? kLeaveText : kOkText, G_CALLBACK(on_positive));
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        gtk_box_append(GTK_BOX(buttons), positive);
        return positive;
    }
    GtkWidget* negative =
        answer_button(leave_question ? kStayText : kCancelText, G_CALLBACK(on_negative));
    gtk_box_append(GTK_BOX(buttons), negative);
    gtk_box_append(GTK_BOX(buttons), positive);
    if (shown.entry) return GTK_WIDGET(shown.entry);
    // Leaving is never the answer that Enter gives.
    return leave_question ? negative : positive;
}

void show_dialog(GtkOverlay* overlay, WebKitWebView* view, WebKitScriptDialog* dialog,
                 bool offer_suppress) {
    // The layer covers the page, so the page takes no click while its dialog waits.
    const DialogCard dialog_card = new_dialog_card("zev-script-dialog", 12);
    GtkWidget* layer = dialog_card.layer;
    auto* shown =
        new Shown{GObjectPtr<WebKitWebView>::retain(view), webkit_script_dialog_ref(dialog)};
    g_object_set_data_full(G_OBJECT(layer), kShownKey, shown, [](gpointer s) {
        auto* done = static_cast<Shown*>(s);
        webkit_script_dialog_close(done->dialog);
        webkit_script_dialog_unref(done->dialog);
        delete done;
    });
    GtkWidget* first = fill_card(dialog_card.inner, *shown, offer_suppress);
    shown->first = first;
    mark_default_button(first);
    watch_keys_once(overlay, "zev-dialog-keys", on_key, view);
    gtk_overlay_add_overlay(overlay, layer);
    state_of(view).layer = layer;
    const bool leave_question =
        webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    note_question(
        view, layer,
        leave_question ? OperatorQuestion::leave_question : OperatorQuestion::page_dialog);
    // From the page to the dialog, once it is on screen.
    give_keyboard_when_shown(first);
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

}  // namespace zev::shell::gtk
