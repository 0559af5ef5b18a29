#include "shell/gtk/page/login_dialog.hpp"

#include <gtk/gtk.h>

#include <string>

#include "core/browser_texts.hpp"
#include "core/login_texts.hpp"
#include "shell/gtk/boxes/keyboard_focus.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/login_realm.hpp"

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
    // Stops the reading of the realm from the server when the login goes.
    GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
};

Shown* shown_of(GtkWidget* layer) {
    return static_cast<Shown*>(g_object_get_data(G_OBJECT(layer), kShownKey));
}

GtkWidget* layer_of_view(WebKitWebView* view) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kLayerKey));
}

GtkWidget* layer_of_widget(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (shown_of(widget)) return widget;
    return nullptr;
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

GtkWidget* text_label(const std::string& text, const char* css_class) {
    GtkWidget* label = gtk_label_new(text.c_str());  // plain text, never markup
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    if (css_class) gtk_widget_add_css_class(label, css_class);
    return label;
}

GtkEditable* field(GtkWidget* box, std::string_view name, bool secret) {
    gtk_box_append(GTK_BOX(box), text_label(std::string(name), "zev-dim"));
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), !secret);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(name).c_str(), -1);
    // Enter in a field logs in.
    g_signal_connect(entry, "activate",
                     G_CALLBACK(+[](GtkWidget* e, gpointer) { finish(layer_of_widget(e), true); }),
                     nullptr);
    gtk_box_append(GTK_BOX(box), entry);
    return GTK_EDITABLE(entry);
}

GtkWidget* answer_button(std::string_view text, bool log_in) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    g_signal_connect(
        button, "clicked",
        log_in ? G_CALLBACK(+[](GtkWidget* b, gpointer) { finish(layer_of_widget(b), true); })
               : G_CALLBACK(+[](GtkWidget* b, gpointer) { finish(layer_of_widget(b), false); }),
        nullptr);
    return button;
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
    GtkWidget* detail = text_label(login_detail(realm_text(realm ? realm : "")), nullptr);
    gtk_box_append(GTK_BOX(card), detail);
    if (realm && realm_lost_bytes(realm))
        read_realm_from_server(shown.view.get(), request, GTK_LABEL(detail),
                               shown.cancellable.get());
    if (webkit_authentication_request_is_retry(request))
        gtk_box_append(GTK_BOX(card), text_label(std::string(kLoginRetryText), "zev-dim"));
    shown.user = field(card, kLoginUserText, false);
    shown.password = field(card, kLoginPasswordText, true);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    gtk_box_append(GTK_BOX(card), buttons);
    gtk_box_append(GTK_BOX(buttons), answer_button(kCancelText, false));
    GtkWidget* log_in = answer_button(kLoginText, true);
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

void watch_keys_once(GtkOverlay* overlay, WebKitWebView* view) {
    if (g_object_get_data(G_OBJECT(overlay), "zev-login-keys")) return;
    g_object_set_data(G_OBJECT(overlay), "zev-login-keys", GINT_TO_POINTER(1));
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect_object(keys, "key-pressed", G_CALLBACK(on_key), view, GConnectFlags{});
    gtk_widget_add_controller(GTK_WIDGET(overlay), keys);
}

// The page behind the login is dimmed, as behind the page's own dialogs.
void add_style_once() {
    static bool added = false;
    if (added) return;
    added = true;
    auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(
        css.get(), ".zev-login-dialog { background-color: rgba(0, 0, 0, 0.45); }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(css.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* new_card() {
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_add_css_class(card, "osd");
    gtk_widget_add_css_class(card, "zev-box");
    gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(card, TRUE);
    gtk_widget_set_size_request(card, 420, -1);
    return card;
}

void show_login(GtkOverlay* overlay, WebKitWebView* view, WebKitAuthenticationRequest* request) {
    add_style_once();
    // The layer covers the page, so the page takes no click while the login waits.
    GtkWidget* layer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(layer, TRUE);
    gtk_widget_set_vexpand(layer, TRUE);
    gtk_widget_add_css_class(layer, "zev-login-dialog");
    auto* shown = new Shown{GObjectPtr<WebKitWebView>::retain(view),
                            GObjectPtr<WebKitAuthenticationRequest>::retain(request)};
    g_object_set_data_full(G_OBJECT(layer), kShownKey, shown, [](gpointer s) {
        auto* done = static_cast<Shown*>(s);
        g_cancellable_cancel(done->cancellable.get());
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
    GtkWidget* card = new_card();
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_margin_top(inner, 18);
    gtk_widget_set_margin_bottom(inner, 18);
    gtk_widget_set_margin_start(inner, 20);
    gtk_widget_set_margin_end(inner, 20);
    gtk_box_append(GTK_BOX(card), inner);
    fill_card(inner, *shown);
    gtk_box_append(GTK_BOX(layer), card);
    watch_keys_once(overlay, view);
    gtk_overlay_add_overlay(overlay, layer);
    g_object_set_data(G_OBJECT(view), kLayerKey, layer);
    // From the page to the user field, once it is on screen.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer widget) -> gboolean {
            give_keyboard(GTK_WIDGET(widget));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(shown->user), g_object_unref);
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
