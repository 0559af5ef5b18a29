// Page zoom of a view, remembered per server origin in a file of the profile: a server's
// pages open at the zoom that the operator last chose for that server.
#pragma once

#include <webkit/webkit.h>

#include <string>

namespace zev::shell::gtk {

// Gives each page that the view loads the zoom remembered for its origin. The file is
// "zoom" in the profile folder of the app.
void install_zoom(WebKitWebView* view, const std::string& app_id);

// One step in (direction > 0) or out (< 0), or back to 100 % (0); remembered for the origin.
void change_zoom(WebKitWebView* view, int direction);

}  // namespace zev::shell::gtk
