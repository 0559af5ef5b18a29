// The engine's back/forward cache, kept for server pages and not for the app's own pages.
//
// The engine keeps the page a view leaves alive in its back/forward cache, in its own web
// process: after the chooser opens a server, the chooser's process (some 27 MiB) stays behind
// the server's page for as long as the app runs. Whether a page is kept is decided, by the
// view's settings, when the next page replaces it; so a view that shows local pages gets
// settings of its own, with the cache off while a local page is shown and on while a server's
// page is. Back to a local page then loads it anew (a page of the history, as the chooser
// knows), and server pages keep the cache among themselves.
#pragma once

#include <webkit/webkit.h>

#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

// A copy of `settings` (every property that can be written), for one view of its own.
GObjectPtr<WebKitSettings> copy_settings(WebKitSettings* settings);

// Keeps the local pages of `view`, which has settings of its own, out of the cache.
void keep_local_pages_out_of_page_cache(WebKitWebView* view);

}  // namespace zev::shell::gtk
