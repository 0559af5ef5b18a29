#include "shell/gtk/window/window_activation.hpp"

#include <cstdlib>

#include "core/identity.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

namespace zev::shell::gtk {

namespace {

#ifdef GDK_WINDOWING_WAYLAND
// A token for the app's focused surface and its last input, as a launcher asks it for the
// program it starts (GTK gives none without one: here the app itself).
std::string launch_context_token(GdkDisplay* display) {
    auto context =
        GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(display));
    const std::string program(kExecutableName);
    auto self = GObjectPtr<GAppInfo>::adopt(g_app_info_create_from_commandline(
        program.c_str(), nullptr, G_APP_INFO_CREATE_NONE, nullptr));
    if (!self) return "";
    g_autofree char* token = g_app_launch_context_get_startup_notify_id(
        G_APP_LAUNCH_CONTEXT(context.get()), self.get(), nullptr);
    return token ? token : "";
}
#endif

}  // namespace

void present_window(GtkWindow* window, guint32 time, const std::string& token) {
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    // A window that is not mapped yet gets the focus when it maps, as any new window.
    if (GDK_IS_WAYLAND_DISPLAY(display) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
        const std::string granted = token.empty() ? launch_context_token(display) : token;
        if (!granted.empty())
            gdk_wayland_display_set_startup_notification_id(display, granted.c_str());
    }
#else
    (void)token;
#endif
    gtk_window_present_with_time(window, time);
}

void take_launch_token() {
    const char* variables[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};
    std::string token;
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        if (token.empty() && value) token = value;
        unsetenv(name);
    }
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gdk_display_get_default();
    if (!token.empty() && display && GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, token.c_str());
#endif
}

std::string activation_token(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
    if (display && GDK_IS_WAYLAND_DISPLAY(display)) {
        const char* token = gdk_wayland_display_get_startup_notification_id(display);
        return token ? token : "";
    }
#endif
    (void)display;
    return "";
}

}  // namespace zev::shell::gtk
