/*
 * Answers the permission requests of web pages from earlier answers, or asks the operator in a row
 * drawn over the page. A request is reduced to a permission and the page's origin; that pair is
 * looked up in a table that lives as long as the run. When nothing is found, a prompt row keeps
 * the request alive until a button or Esc answers it, which also fills the table. The view must
 * sit directly in a GtkOverlay, or its requests are not handled here.
 */
#include "shell/gtk/permissions.hpp"

#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/permission_texts.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/overlay_stack.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kStackKey = "zev-permission-prompts";

// Answers given in this run, by origin and permission.
std::map<std::pair<std::string, Permission>, bool>& answers() {
    // Held in memory only: after a restart each origin is asked again.
    static std::map<std::pair<std::string, Permission>, bool> given;
    return given;
}

// Gives nothing for a kind of request that is not listed, and the caller then leaves the request
// to the engine's default, which denies it.
std::optional<Permission> permission_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::geolocation;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        // Both devices are tested first, since a request for both would otherwise be taken for the
        // camera alone. The pair is a permission of its own: an answer for the microphone does not
        // settle a request for microphone and camera.
        if (audio && video) return Permission::microphone_and_camera;
        if (video) return Permission::camera;
        if (audio) return Permission::microphone;
    }
    return std::nullopt;
}

struct Origin {
    std::string key;     // "http://127.0.0.1:8080"
    std::string server;  // "127.0.0.1:8080"
};

// The origin is that of the page in the view, not of a frame inside it. There is none without an
// address, or when the engine gives no text or no host for it.
std::optional<Origin> origin_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    WebKitSecurityOrigin* origin = uri ? webkit_security_origin_new_for_uri(uri) : nullptr;
    if (!origin) return std::nullopt;
    g_autofree char* key = webkit_security_origin_to_string(origin);
    // `host` belongs to `origin`, so the result is built from it before the unref below.
    const char* host = webkit_security_origin_get_host(origin);
    std::optional<Origin> result;
    if (key && host)
        result = Origin{key, server_label(host, webkit_security_origin_get_port(origin))};
    webkit_security_origin_unref(origin);
    return result;
}

// One prompt; freed with its row.
struct Prompt {
    GObjectPtr<WebKitPermissionRequest> request;
    std::pair<std::string, Permission> key;
    GtkWidget* row;
};

// Settles the request and takes the row away. `prompt` is gone once the row is removed, so nothing
// after that may touch it.
void answer(Prompt* prompt, bool allow) {
    // Stored before the row goes. With two open prompts for the same pair, each is answered by
    // itself and the later answer is the one kept.
    answers()[prompt->key] = allow;
    if (allow)
        webkit_permission_request_allow(prompt->request.get());
    else
        webkit_permission_request_deny(prompt->request.get());
    GtkWidget* stack = gtk_widget_get_parent(prompt->row);
    if (!stack) return;
    // A prompt answered from the keyboard gives the keyboard back to the page.
    GtkRoot* root = gtk_widget_get_root(prompt->row);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // Must be found out before the removal, as the focus cannot be inside the row afterwards. If
    // the operator was typing elsewhere, the focus is left alone.
    const bool had_focus = focus && gtk_widget_is_ancestor(focus, prompt->row);
    GtkWidget* overlay = gtk_widget_get_parent(stack);
    gtk_box_remove(GTK_BOX(stack), prompt->row);  // frees the prompt
    if (had_focus && overlay && GTK_IS_OVERLAY(overlay))
        if (GtkWidget* page = gtk_overlay_get_child(GTK_OVERLAY(overlay)))
            gtk_widget_grab_focus(page);
}

GtkWidget* answer_button(std::string_view text, Prompt* prompt, bool allow) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_widget_set_size_request(button, 110, -1);
    // The lambdas capture nothing, so that they convert to plain C callbacks; the choice between
    // allow and deny is made here, not at the click.
    g_signal_connect(
        button, "clicked",
        allow ? G_CALLBACK(+[](GtkButton*, gpointer p) { answer(static_cast<Prompt*>(p), true); })
              : G_CALLBACK(+[](GtkButton*, gpointer p) { answer(static_cast<Prompt*>(p), false); }),
        prompt);
    return button;
}

void show_prompt(GtkOverlay* overlay, WebKitPermissionRequest* request, Permission permission,
                 const Origin& origin) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(row, "osd");
    gtk_widget_add_css_class(row, "zev-box");
    auto* prompt = new Prompt{
        GObjectPtr<WebKitPermissionRequest>::retain(request), {origin.key, permission}, row};
    // The row owns the prompt, so a row destroyed without an answer, say with its window, frees it
    // and drops the held request too.
    g_object_set_data_full(G_OBJECT(row), "zev-prompt", prompt,
                           [](gpointer p) { delete static_cast<Prompt*>(p); });
    GtkWidget* label =
        gtk_label_new(permission_prompt_text(permission, origin.server).c_str());  // plain text
    gtk_widget_set_margin_start(label, 12);
    gtk_widget_set_margin_end(label, 12);
    gtk_box_append(GTK_BOX(row), label);
    gtk_box_append(GTK_BOX(row), answer_button(kAllowText, prompt, true));
    gtk_box_append(GTK_BOX(row), answer_button(kDenyText, prompt, false));
    // Esc in the prompt blocks, as "Bloquear" does.
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType,
                                    gpointer p) -> gboolean {
                         // Other keys go on, so Tab and Enter still work the buttons.
                         if (key != GDK_KEY_Escape) return FALSE;
                         answer(static_cast<Prompt*>(p), false);
                         return TRUE;
                     }),
                     prompt);
    gtk_widget_add_controller(row, keys);
    gtk_box_append(
        GTK_BOX(overlay_stack(overlay, kStackKey, {GTK_ALIGN_CENTER, GTK_ALIGN_START, 8})), row);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    const auto permission = permission_of(request);
    const auto origin = origin_of(view);
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    // FALSE means not handled. This comes before the lookup, which needs both the permission and
    // the origin.
    if (!permission || !origin || !parent || !GTK_IS_OVERLAY(parent)) return FALSE;  // denied
    const auto given = answers().find({origin->key, *permission});
    if (given != answers().end()) {
        if (given->second)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        return TRUE;
    }
    // The answer comes later. TRUE tells the engine that the request is taken, and the prompt's
    // own reference keeps it alive until then.
    show_prompt(GTK_OVERLAY(parent), request, *permission, *origin);
    return TRUE;
}

}  // namespace

void install_permission_prompts(WebKitWebView* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace zev::shell::gtk
