// Full screen for a window: F11 toggles it, and the menu bar hides while it lasts, also when a
// page's own request put the window in full screen. Entering it shows how to leave it, and the
// window tells the page's full screen (`requestFullscreen`) from the operator's.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "core/full_screen_keys.hpp"
#include "shell/gtk/engine/page_channel.hpp"

namespace zev::shell::gtk {

// Watches the full screen of an application window whose page is `view`, inside `overlay`:
// keeps the menu bar hidden meanwhile (when the window has one) and shows the notice on
// entering it.
void watch_full_screen(GtkApplicationWindow* window, WebKitWebView* view, GtkOverlay* overlay,
                       bool has_menubar);

// Who holds the window's full screen now.
FullScreenOwner full_screen_owner(GtkWindow* window);

void toggle_full_screen(GtkWindow* window);

// Leaves full screen, and ends the page's own with it, also for a page that is stuck.
void leave_full_screen(GtkWindow* window);

// The page's channel operation that ends the page's own full screen.
inline constexpr PageOperation kLeavePageFullScreen = {
    "leave-full-screen",
    "function () { if (document.fullscreenElement) document.exitFullscreen(); return null; }"};

}  // namespace zev::shell::gtk
