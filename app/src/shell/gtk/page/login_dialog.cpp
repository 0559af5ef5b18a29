#include "shell/gtk/page/login_dialog.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"
#include "core/login_texts.hpp"
#include "shell/gtk/boxes/dialog_card.hpp"
#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/page_activity.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kLayerKey = "zev-login-layer";
constexpr const char* kShownKey = "zev-login";

// One login on screen; freed with its layer, which cancels a request left unanswered.
struct Shown {
    GObjectPtr<WebKitWebView> view;
    GObjectPtr<WebKitAuthenticationRequest> request;
    GtkEditable* user = nullptr;
    GtkEditable* password = nullptr;
    bool answered = false;
};

Shown* shown_of(GtkWidget* layer) {
    return static_cast<Shown*>(g_object_get_data(G_OBJECT(layer), kShownKey));
}

GtkWidget* layer_of_view(WebKitWebView* view) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kLayerKey));
}

void close_layer(GtkWidget* layer) {
    Shown* shown = shown_of(layer);
    if (!shown) return;
    WebKitWebView* view = shown->view.get();
    auto keep = GObjectPtr<WebKitWebView>::retain(view);
    g_object_set_data(G_OBJECT(view), kLayerKey, nullptr);
    gtk_overlay_remove_overlay(GTK_OVERLAY(gtk_widget_get_parent(layer)), layer);  // frees it
    if (gtk_widget_get_parent(GTK_WIDGET(view))) gtk_widget_grab_focus(GTK_WIDGET(view));
}

void finish(GtkWidget* layer, bool log_in) {
    Shown* shown = layer ? shown_of(layer) : nullptr;
    if (!shown) return;
    shown->answered = true;
    WebKitAuthenticationRequest* request = shown->request.get();
    g_signal_handlers_disconnect_by_data(request, shown);
    if (log_in) {
        WebKitCredential* credential = webkit_credential_new(
            gtk_editable_get_text(shown->user), gtk_editable_get_text(shown->password),
            WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(request, credential);
        webkit_credential_free(credential);
    } else {
        // Without credentials the server's own refusal shows, as in browsers; cancelling
        // would leave the window on the page it was leaving.
        webkit_authentication_request_authenticate(request, nullptr);
    }
    close_layer(layer);
}

// The answers of the buttons; Enter in a field logs in.
void on_log_in(GtkWidget* widget, gpointer) {
    finish(layer_of_widget(widget, kShownKey), true);
}

void on_refuse(GtkWidget* widget, gpointer) {
    finish(layer_of_widget(widget, kShownKey), false);
}

GtkEditable* field(GtkWidget* box, std::string_view name, bool secret) {
    gtk_box_append(GTK_BOX(box), text_label(std::string(name), "zev-dim"));
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), !secret);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(name).c_str(), -1);
    g_signal_connect(entry, "activate", G_CALLBACK(on_log_in), nullptr);
    gtk_box_append(GTK_BOX(box), entry);
    return GTK_EDITABLE(entry);
}

std::string server_of(WebKitAuthenticationRequest* request) {
    const char* host = webkit_authentication_request_get_host(request);
    return std::string(host ? host : "") + ":" +
           std::to_string(webkit_authentication_request_get_port(request));
}

void fill_card(GtkWidget* card, Shown& shown) {
    WebKitAuthenticationRequest* request = shown.request.get();
    const char* realm = webkit_authentication_request_get_realm(request);
    gtk_box_append(GTK_BOX(card), text_label(login_heading(server_of(request)), "heading"));
    GtkWidget* detail = text_label(login_detail(shown_realm(realm ? realm : "")), nullptr);
    // A realm of one long word breaks inside it rather than widen the dialog.
    gtk_label_set_wrap_mode(GTK_LABEL(detail), PANGO_WRAP_WORD_CHAR);
    gtk_box_append(GTK_BOX(card), detail);
    if (webkit_authentication_request_is_retry(request))
        gtk_box_append(GTK_BOX(card), text_label(std::string(kLoginRetryText), "zev-dim"));
    shown.user = field(card, kLoginUserText, false);
    shown.password = field(card, kLoginPasswordText, true);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    gtk_box_append(GTK_BOX(card), buttons);
    gtk_box_append(GTK_BOX(buttons), answer_button(kCancelText, G_CALLBACK(on_refuse)));
    GtkWidget* log_in = answer_button(kLoginText, G_CALLBACK(on_log_in));
    mark_default_button(log_in);
    gtk_box_append(GTK_BOX(buttons), log_in);
}

// Esc anywhere in the window refuses the login.
gboolean on_key(GtkEventControllerKey*, guint key, guint, GdkModifierType, gpointer view) {
    GtkWidget* layer = layer_of_view(WEBKIT_WEB_VIEW(view));
    if (!layer || key != GDK_KEY_Escape) return FALSE;
    finish(layer, false);
    return TRUE;
}

void show_login(GtkOverlay* overlay, WebKitWebView* view, WebKitAuthenticationRequest* request) {
    // The layer covers the page, so the page takes no click while the login waits; the page
    // behind it is dimmed, as behind the page's own dialogs.
    const DialogCard dialog_card = new_dialog_card("zev-login-dialog", 8);
    GtkWidget* layer = dialog_card.layer;
    auto* shown = new Shown{GObjectPtr<WebKitWebView>::retain(view),
                            GObjectPtr<WebKitAuthenticationRequest>::retain(request)};
    g_object_set_data_full(G_OBJECT(layer), kShownKey, shown, [](gpointer s) {
        auto* done = static_cast<Shown*>(s);
        g_signal_handlers_disconnect_by_data(done->request.get(), done);
        if (!done->answered) webkit_authentication_request_cancel(done->request.get());
        delete done;
    });
    // The engine gives up the request by itself when the page goes away.
    g_signal_connect(request, "cancelled",
                     G_CALLBACK(+[](WebKitAuthenticationRequest*, gpointer s) {
                         auto* cancelled = static_cast<Shown*>(s);
                         cancelled->answered = true;
                         if (GtkWidget* l = layer_of_view(cancelled->view.get())) close_layer(l);
                     }),
                     shown);
    fill_card(dialog_card.inner, *shown);
    watch_keys_once(overlay, "zev-login-keys", on_key, view);
    gtk_overlay_add_overlay(overlay, layer);
    g_object_set_data(G_OBJECT(view), kLayerKey, layer);
    // The load that asked waits for the operator now, not for the server.
    note_question(view, layer, OperatorQuestion::login);
    // From the page to the user field, once it is on screen.
    give_keyboard_when_shown(GTK_WIDGET(shown->user));
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!parent || !GTK_IS_OVERLAY(parent)) return FALSE;
    // One login at a time: a newer request takes the place of the one shown.
    if (GtkWidget* layer = layer_of_view(view)) close_layer(layer);
    show_login(GTK_OVERLAY(parent), view, request);
    return TRUE;
}

}  // namespace

void install_login_dialog(WebKitWebView* view) {
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace zev::shell::gtk
