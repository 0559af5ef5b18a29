// One dark look for the app's own widgets, matching the chooser page: the dark variant of GTK's
// theme (for the widgets only: server pages still see the desktop's colour preference), the
// boxes over the page (prompts, download notices, find bar) in the chooser's colours and role
// accent, and a dark window until a page paints.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string_view>

namespace zev::shell::gtk {

// Once, after GTK is initialised. A theme the user chose (GTK_THEME) is left alone.
void use_dark_look(std::string_view role_key);

// The view draws the chooser's background until a page paints its own.
void paint_dark_until_first_paint(WebKitWebView* view);

}  // namespace zev::shell::gtk
