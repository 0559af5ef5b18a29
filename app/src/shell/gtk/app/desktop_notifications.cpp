#include "shell/gtk/app/desktop_notifications.hpp"

#include <gio/gio.h>

#include <map>
#include <string>

#include "core/permission_texts.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/page/page_origin.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kIdKey = "zev-desktop-id";

// The notifications on the desktop now, by the service's id.
std::map<guint32, GObjectPtr<WebKitNotification>>& shown() {
    static std::map<guint32, GObjectPtr<WebKitNotification>> by_id;
    return by_id;
}

GDBusConnection* session_bus() {
    GApplication* application = g_application_get_default();
    return application ? g_application_get_dbus_connection(application) : nullptr;
}

void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
               GVariant* parameters, gpointer) {
    guint32 id = 0;
    if (g_str_equal(signal, "ActionInvoked")) {
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        const auto found = shown().find(id);
        if (found != shown().end() && g_str_equal(action, "default"))
            webkit_notification_clicked(found->second.get());
    } else if (g_str_equal(signal, "NotificationClosed")) {
        g_variant_get(parameters, "(uu)", &id, nullptr);
        shown().erase(id);
    }
}

void listen_once(GDBusConnection* bus) {
    static bool listening = false;
    if (listening) return;
    listening = true;
    g_dbus_connection_signal_subscribe(bus, kName, kName, nullptr, kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, nullptr, nullptr);
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
    auto notification = GObjectPtr<WebKitNotification>::adopt(WEBKIT_NOTIFICATION(data));
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply) return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_object_set_data(G_OBJECT(notification.get()), kIdKey, GUINT_TO_POINTER(id));
    shown()[id] = notification;
}

// The page closed it, or the engine did with its page.
void on_closed(WebKitNotification* notification, gpointer) {
    const guint32 id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(notification), kIdKey));
    GDBusConnection* bus = session_bus();
    if (!id || !bus) return;
    g_dbus_connection_call(bus, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    shown().erase(id);
}

}  // namespace

bool show_on_desktop(WebKitWebView* view, WebKitNotification* notification) {
    GDBusConnection* bus = session_bus();
    if (!bus) return false;
    listen_once(bus);
    const auto origin = page_origin(view);
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    const std::string summary =
        origin ? notification_title(origin->server, title ? title : "") : (title ? title : "");
    const char* app_id = g_application_get_application_id(g_application_get_default());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (app_id)
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id));
    const char* actions[] = {"default", "", nullptr};
    g_signal_connect(notification, "closed", G_CALLBACK(on_closed), nullptr);
    g_dbus_connection_call(
        bus, kName, kPath, kName, "Notify",
        g_variant_new("(susss^asa{sv}i)", g_get_application_name(), 0u, app_id ? app_id : "",
                      summary.c_str(), body ? body : "", actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_shown,
        g_object_ref(notification));
    return true;
}

}  // namespace zev::shell::gtk
