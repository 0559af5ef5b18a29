// The keys of a browser window, for the keys that the page leaves alone: F5 reloads,
// Alt+Left / Alt+Right go back and forward, Ctrl+F finds, Ctrl+plus / minus / 0 zoom, Ctrl+P
// prints. They act on the window whose page has the key.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

// A bubble-phase key controller on the window: it sees a key only after the page has had it
// and did not prevent its default. GTK's keys of its inspector do nothing.
void install_browser_keys(GtkWindow* window, WebKitWebView* view);

// Alt+Left / Alt+Right, which the engine always counts as used, are watched inside each
// document instead: they go back and forward when no listener of the page prevented them.
void install_history_keys(WebKitUserContentManager* manager);

}  // namespace zev::shell::gtk
