#include "shell/gtk/page/permissions.hpp"

#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/permission_texts.hpp"
#include "shell/gtk/boxes/question_bar.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/page_origin.hpp"

namespace zev::shell::gtk {

namespace {

// Answers given in this run, by origin and permission.
std::map<std::pair<std::string, Permission>, bool>& answers() {
    static std::map<std::pair<std::string, Permission>, bool> given;
    return given;
}

std::optional<Permission> permission_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::geolocation;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        const bool audio = webkit_user_media_permission_is_for_audio_device(media);
        const bool video = webkit_user_media_permission_is_for_video_device(media);
        // Tested before the single devices, or a request for both would be shown as one for the
        // camera alone. It is also a key of its own: an earlier yes to the microphone does not
        // answer it.
        if (audio && video) return Permission::microphone_and_camera;
        if (video) return Permission::camera;
        if (audio) return Permission::microphone;
    }
    return std::nullopt;
}

void show_prompt(GtkOverlay* overlay, WebKitWebView* view, WebKitPermissionRequest* request,
                 Permission permission, const PageOrigin& origin) {
    auto held = GObjectPtr<WebKitPermissionRequest>::retain(request);
    GtkWidget* bar = ask_question(overlay, permission_prompt_text(permission, origin.server),
                                  [held, key = std::make_pair(origin.key, permission)](bool allow) {
                                      answers()[key] = allow;
                                      if (allow)
                                          webkit_permission_request_allow(held.get());
                                      else
                                          webkit_permission_request_deny(held.get());
                                  });
    note_question(view, bar, OperatorQuestion::app_question);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    const auto permission = permission_of(request);
    const auto origin = page_origin(view);
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!permission || !origin || !parent || !GTK_IS_OVERLAY(parent)) return FALSE;  // denied
    const auto given = answers().find({origin->key, *permission});
    if (given != answers().end()) {
        if (given->second)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        return TRUE;
    }
    show_prompt(GTK_OVERLAY(parent), view, request, *permission, *origin);
    return TRUE;
}

}  // namespace

void install_permission_prompts(WebKitWebView* view) {
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

}  // namespace zev::shell::gtk
