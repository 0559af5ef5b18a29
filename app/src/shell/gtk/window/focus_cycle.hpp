// Keyboard focus around a window's page: F6 moves it between the page and the boxes over it
// (find bar, prompts, download notices, zoom box), and Tab past the page's last element does
// not stop on one of the engine's widgets that has no size (the page gets the focus again).
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

void keep_focus_on_visible_parts(GtkWindow* window, WebKitWebView* view);

// Moves the focus from the part that has it to the next one that can take it.
void focus_next_part(WebKitWebView* view);

}  // namespace zev::shell::gtk
