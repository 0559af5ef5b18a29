/*
 * Sends page notifications to the desktop's service over the application's bus connection, and
 * brings clicks and closings back. A request first passes the pace of its server, then waits until
 * the service has said whether it reads markup, and goes out through notify(). The id in the
 * service's reply links both sides: shown() leads from an id to the engine's object, and data on
 * that object leads back to the id. This state is static, one set for the whole process, and the
 * bus answers arrive later through the main loop.
 */
#include "shell/gtk/app/desktop_notifications.hpp"

#include <gio/gio.h>

#include <map>
#include <string>
#include <vector>

#include "core/notification_pace.hpp"
#include "core/permission_texts.hpp"
#include "core/plain_text.hpp"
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
    // Null when there is no default application or it has no bus connection, for example before it
    // is registered.
    GApplication* application = g_application_get_default();
    return application ? g_application_get_dbus_connection(application) : nullptr;
}

void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
               GVariant* parameters, gpointer) {
    guint32 id = 0;
    if (g_str_equal(signal, "ActionInvoked")) {
        const char* action = nullptr;
        // The & borrows the string from `parameters`, so `action` must not be kept beyond this
        // call.
        g_variant_get(parameters, "(u&s)", &id, &action);
        const auto found = shown().find(id);
        // Ids not in shown() are ignored: those of other programs, and the app's own notice, which
        // is never entered there.
        if (found != shown().end() && g_str_equal(action, "default"))
            webkit_notification_clicked(found->second.get());
    } else if (g_str_equal(signal, "NotificationClosed")) {
        g_variant_get(parameters, "(uu)", &id, nullptr);
        // Drops the reference that on_shown stored; an id that is not there is no error.
        shown().erase(id);
    }
}

void listen_once(GDBusConnection* bus) {
    static bool listening = false;
    if (listening) return;
    // One subscription serves every notification; a second would deliver each click twice.
    listening = true;
    g_dbus_connection_signal_subscribe(bus, kName, kName, nullptr, kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_signal, nullptr, nullptr);
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
    // Takes over the reference that notify() added for this call, so it is released even when the
    // call failed.
    auto notification = GObjectPtr<WebKitNotification>::adopt(WEBKIT_NOTIFICATION(data));
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply) return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    // on_closed has only the object to start from, so the id travels on it.
    g_object_set_data(G_OBJECT(notification.get()), kIdKey, GUINT_TO_POINTER(id));
    shown()[id] = notification;
}

// The page closed it, or the engine did with its page.
void on_closed(WebKitNotification* notification, gpointer) {
    const guint32 id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(notification), kIdKey));
    GDBusConnection* bus = session_bus();
    // An object without a stored id reads as 0, and then there is nothing to close on the service.
    if (!id || !bus) return;
    g_dbus_connection_call(bus, kName, kPath, kName, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // Removed at once, so the service's own NotificationClosed signal later finds nothing left to
    // erase.
    shown().erase(id);
}

// What the service is asked to show; written as markup when the service reads markup.
struct Message {
    std::string summary;
    std::string body;
    GObjectPtr<WebKitNotification> notification;  // none for the app's own notice
};

// Goes from unknown to asked with the first message, then to read or plain for the rest of the
// process.
enum class Markup { unknown, asked, read, plain };

Markup& service_markup() {
    static Markup markup = Markup::unknown;
    return markup;
}

std::vector<Message>& waiting() {
    static std::vector<Message> messages;
    return messages;
}

void notify(GDBusConnection* bus, const Message& message) {
    const bool markup = service_markup() == Markup::read;
    const std::string summary = markup ? escaped_markup(message.summary) : message.summary;
    const std::string body = markup ? escaped_markup(message.body) : message.body;
    const char* app_id = g_application_get_application_id(g_application_get_default());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (app_id)
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id));
    const char* actions[] = {"default", "", nullptr};
    const char* no_actions[] = {nullptr};
    // Null for the app's own notice, which then gets no click action, no reply handler and no
    // entry in shown().
    WebKitNotification* notification = message.notification.get();
    if (notification) g_signal_connect(notification, "closed", G_CALLBACK(on_closed), nullptr);
    // In the arguments, 0 replaces no earlier notification and -1 leaves the expiry time to the
    // service. The added reference keeps the object alive until on_shown runs.
    g_dbus_connection_call(bus, kName, kPath, kName, "Notify",
                           g_variant_new("(susss^asa{sv}i)", g_get_application_name(), 0u,
                                         app_id ? app_id : "", summary.c_str(), body.c_str(),
                                         notification ? actions : no_actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           notification ? on_shown : nullptr,
                           notification ? g_object_ref(notification) : nullptr);
}

void on_capabilities(GObject* bus, GAsyncResult* result, gpointer) {
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    // This format allocates only the array and borrows its strings from `reply`, so a plain free
    // of the array is enough.
    g_autofree const char** capabilities = nullptr;
    if (reply) g_variant_get(reply, "(^a&s)", &capabilities);
    const bool markup = capabilities && g_strv_contains(capabilities, "body-markup");
    // Set before the loop, because notify() reads it to decide on escaping. A failed call counts
    // as plain, so the waiting messages still go out.
    service_markup() = markup ? Markup::read : Markup::plain;
    for (const Message& message : waiting())
        notify(G_DBUS_CONNECTION(bus), message);
    waiting().clear();
}

// The service says once whether it reads markup; until then messages wait.
void send(GDBusConnection* bus, Message message) {
    if (service_markup() == Markup::read || service_markup() == Markup::plain) {
        notify(bus, message);
        return;
    }
    // Queued before the test below, so a message that comes while the question is pending joins
    // the queue without asking again.
    waiting().push_back(std::move(message));
    if (service_markup() == Markup::asked) return;
    service_markup() = Markup::asked;
    g_dbus_connection_call(bus, kName, kPath, kName, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_capabilities, nullptr);
}

NotificationPace& pace() {
    static NotificationPace by_server;
    return by_server;
}

}  // namespace

bool show_on_desktop(WebKitWebView* view, WebKitNotification* notification) {
    GDBusConnection* bus = session_bus();
    if (!bus) return false;
    listen_once(bus);
    const auto origin = page_origin(view);
    const std::string server = origin ? origin->server : "";
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    const std::string line = one_line(title ? title : "", kMaxNotificationTitleCharacters);
    switch (pace().decide(server, PaceClock::now())) {
        case NotificationVerdict::show:
            send(bus, {origin ? notification_title(server, line) : line,
                       plain_lines(body ? body : "", kMaxNotificationBodyCharacters),
                       GObjectPtr<WebKitNotification>::retain(notification)});
            break;
        case NotificationVerdict::notice:
            send(bus, {server, std::string(notification_dropped_text()), {}});
            break;
        case NotificationVerdict::drop:
            break;
    }
    // A dropped request also counts as handled; false is kept for a missing bus.
    return true;
}

}  // namespace zev::shell::gtk
