// Closing a window by its close button or the menu asks the page first: its beforeunload
// handler may keep the window open. Ending the app closes windows without asking.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

// The window closes when the view's page agrees (the view's "close" signal, which the window
// already answers by closing).
void ask_page_before_closing(GtkWindow* window, WebKitWebView* view);

}  // namespace zev::shell::gtk
