// A thin bar along the top of the web view while a top-level page loads for longer than a
// moment; Esc stops such a load.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace zev::shell::gtk {

// Adds the bar to `overlay`, over `view`, and the Esc key to `window`, where a key that the page
// leaves alone arrives after the page.
void show_load_progress(GtkWindow* window, GtkOverlay* overlay, WebKitWebView* view);

}  // namespace zev::shell::gtk
