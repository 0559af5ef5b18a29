// Bringing a window of the app to the front.
//
// On X11 the window manager moves the focus for a request with the time of the user's event.
// On Wayland the compositor moves it only for an activation token, which it grants to the
// surface that has the keyboard focus: GTK's own present asks one for the window to be raised,
// which has no focus, and is refused. So the app asks the token the way a launcher does
// (through the display's launch context: the app's focused surface and its last input), or
// uses one that the desktop handed over (a second start from a launcher).
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zev::shell::gtk {

// Shows the window in front and asks for the keyboard focus. `time` is the time of the event
// that asks for it, where the platform uses one; `token` an activation token from the desktop,
// when there is one.
void present_window(GtkWindow* window, guint32 time = GDK_CURRENT_TIME,
                    const std::string& token = {});

// Takes the token that the launcher of this process left in its environment
// (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID) out of it, so that the engine's processes do not
// inherit it, and gives it to GTK: the first window, or the running instance when this start is
// a second one, is activated with it. Call once GTK has opened the display.
void take_launch_token();

// The token that came with the latest activation of the app (its second start), if any: GTK
// keeps it on the display before the activation is handled.
std::string activation_token(GdkDisplay* display);

}  // namespace zev::shell::gtk
