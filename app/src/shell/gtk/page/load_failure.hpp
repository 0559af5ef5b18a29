// The failure page of a window: a top-level load that fails, or that gets no answer from the
// server in time, shows the window's own page with the reason and tries again by itself. The
// time in which the operator is asked (a login, a dialog, a question of the app) is not the
// server's: it is not counted.
#pragma once

#include <webkit/webkit.h>

#include "shell/shell.hpp"

namespace zev::shell::gtk {

// Watches the loads of `view` for as long as it lives. The main window's page also offers the
// server chooser.
void watch_load_failures(WebKitWebView* view, const Configuration* configuration, bool main_window);

}  // namespace zev::shell::gtk
